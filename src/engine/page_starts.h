#pragma once
// findpage keeps where each page starts in each voice from one call to the
// next, and drops what it kept by itself when an edit changes the voices.

// Drops the kept page starts, so that the next findpage walks from the
// start of the piece.
void forget_page_starts();
