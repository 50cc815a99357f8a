#pragma once

// A screens header of the small tree the layer check's cases read.
