#pragma once

// A simulation header of the small tree the layer check's cases read.
