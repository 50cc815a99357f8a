#pragma once

// A game view header of the small tree the layer check's cases read.
