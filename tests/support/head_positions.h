#pragma once
// Where the formatter left the note heads of the page, checked against what
// any reader of the page expects: along each print chain heads move right
// as time goes on, every head lies between its system's left and right x,
// and chords that sound at one time stand at one x on every staff of the
// system. Each fault found is one line; an empty list means none.
#include <string>
#include <vector>

std::vector<std::string> head_position_faults();

// While one lives, the page format's justification step also lays each
// system's springs end to end from the system's start and notes where on
// the page the last one ends. faults() lists every system that does not end
// exactly at its right edge (and says so when no system was justified).
class SystemEnds {
public:
    SystemEnds();
    ~SystemEnds();
    SystemEnds(const SystemEnds &) = delete;
    SystemEnds &operator=(const SystemEnds &) = delete;
    std::vector<std::string> faults() const;
};
