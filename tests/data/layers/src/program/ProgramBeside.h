#pragma once

// A program header of the small tree the layer check's cases read.
