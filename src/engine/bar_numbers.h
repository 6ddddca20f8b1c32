#pragma once
// The bar number at the start of each system and the line of text at the
// foot of a page (context name, file name, page number).
#include <cstdint>
#include <string>

// The number of the first bar of the system being drawn: set at the page
// start from the page's first bar, advanced over each system's bar lines.
extern int16_t bar_number_counter;


void draw_bar_number();
void advance_bar_number();
void plot_page_header();
// The header text of the page being formatted; empty for none.
std::string page_header_text();
