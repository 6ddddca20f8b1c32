#pragma once
// Where the formatter left the note heads of the page, checked against what
// any reader of the page expects: along each print chain heads move right
// as time goes on, every head lies between its system's left and right x,
// and chords that sound at one time stand at one x on every staff of the
// system. Each fault found is one line; an empty list means none.
#include <string>
#include <vector>

std::vector<std::string> head_position_faults();
