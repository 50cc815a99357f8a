#pragma once

// The save record's header at the top of the small tree: the simulation's.
