#pragma once
// Segment Loader: the end of the program.

// Frees what the toolbox layer made and ends the process with exit code 0.
[[noreturn]] void ExitToShell();
