#pragma once
// The frame window that document windows and menus live in, started once per
// test program, and the views a test leaves open closed without questions.
bool start_test_frame();
void close_all_views_unsaved();
