#pragma once

// An engine header of the small tree the layer check's cases read.
