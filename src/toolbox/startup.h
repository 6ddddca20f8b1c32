#pragma once
// Start-up of the toolbox layer, the single instance, and the list of window
// records (one port record per window the layer knows).
#include <string>

#include "toolbox/globals.h"

// Keeps the event handler and returns G; ends the process (exit code 0) when
// another instance of the program runs, after handing it the command line.
LibGlobals *LibInit(EventProc eventProc, int argc, char **argv);
// Creates the frame, its document area and the console; framePos holds x, y,
// width, height of the frame (width or height not positive: default place).
int LibShow(const Rect *framePos, const Rect *rect2);
// Ends the layer: frees what it made; the process goes on.
void cleanup_before_quitting();

GrafPtr create_new_WindowRecord(QWidget *hwnd, int32_t index);
GrafPtr hwnd_to_window(QWidget *hwnd, bool create);
// Removes the record of a destroyed window and renumbers the later ones.
int destroy_invalid_WindowRecord(QWidget *hwnd);
GrafPtr find_dialog_record();
bool is_dialog_window(QWidget *hwnd);
void set_window_insets(GrafPtr record, bool scrollBars);
GrafPtr create_frame_record(QWidget *hwnd);
void update_screen_bounds();
int16_t window_record_count();

// Single instance: true when this process is the first of the user's on its
// display (and now listens for later starts); otherwise the command line was
// handed to the running one. A hand-over lands in G->fileToOpen. The socket
// and lock file are removed when the process ends normally.
bool single_instance_start(const char *commandLine);
// The name under which the instance listens (settable for tests).
void single_instance_set_name(const char *name);
// The name used when none is set: user and display.
std::string single_instance_default_key();
void single_instance_stop();

// The frame's own menu commands (Window menu) and the application's.
enum { cmdNextWindow = 7776, cmdPreviousWindow = 7777, cmdArrangeIcons = 7778, cmdCloseAll = 7779, cmdFirstChild = 7781 };
// The application's File menu items the frame sends: Close (item 5), and the
// About and Exit numbers its handler also accepts (items 50 and 51).
enum { cmdClose = 2 * 256 + 5, cmdAbout = 2 * 256 + 50, cmdQuit = 2 * 256 + 51 };
// A menu command chosen by the user, as the frame receives it.
void frame_command(int id, intptr_t lParam = 0);
// Around ModalDialog: a dialog with the menu item (101) leaves the frame's
// menu bar usable and disables only the document area; any other dialog
// disables the whole frame, menus included.
void frame_modal_begin();
// Enables or disables a window as setEnabled does, but the menus in it keep
// their titles' state (see startup.cpp).
void set_enabled_apart_from_menus(QWidget *window, bool enabled);
void frame_modal_end();
// A dialog, alert, message box, file dialog or tool window belongs to the
// frame: the window manager keeps it above the frame and hides it with the
// frame. Owned only at the window system's level, so that disabling the
// frame around a modal loop leaves the window itself usable. A dialog gets
// a close button alone (no minimise or maximise). Before the first show.
void own_by_frame(QWidget *window);
// The record of a window or of its nearest enclosing window, without a report.
GrafPtr record_of(QWidget *widget);
// The record of exactly this window, without a report (none: NULL).
GrafPtr record_for(const QWidget *hwnd);
// Frees every window record when the layer shuts down.
void free_window_records();
