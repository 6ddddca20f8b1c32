#pragma once
// Breaking the piece into systems and pages: the measure estimates the
// Systems... command works from, the break plans of its five modes (pure
// functions of the estimates), the bar-list reader, and the elementary
// operations that insert and remove a system start in every voice.
#include <cstdint>
#include <string>
#include <vector>

#include "model/node.h"

// One measure from the command's start point on, or a run of measures that
// hold nothing but plain rests.
struct MeasureRecord {
    int16_t width = 0;   // estimated page units, the largest over the voices
    int16_t bars = 0;    // bars the record covers; 0 ends the records
    int16_t staves = 0;  // staves printing in it (0 none)
    int16_t aligned = 0; // every voice is at a bar start here
    Node node;           // a note at its start
    int32_t bar = 0;     // its bar number
    int16_t was_sys_start = 0;
    int16_t was_page_start = 0;
    int16_t new_sys_start = 0;
    int16_t new_page_start = 0;
};

// The ways the Systems... command breaks the piece.
enum SystemsMode : int16_t {
    SYSTEMS_COPY_SYSTEMS = -1, // systems as the score's, pages by count
    SYSTEMS_COPY_ALL = -2,     // systems and pages as the score's
    SYSTEMS_BY_DENSITY = -3,
    SYSTEMS_BY_COUNT = -4,     // measures per system, systems per page
    SYSTEMS_BY_LIST = -5,
};

// --- estimates (measure_estimates.cpp) ---
// Per-voice positions of the measure walk; filled by start_measure_scan.
extern Node measure_positions[64];
// Sets the walk to the time point start_time of system `system` (counted
// from the piece start) in every active voice; 1 when every voice has a
// node there.
int16_t start_measure_scan(int16_t system, int32_t start_time);
// Reads parameters 393, 259 and 260 at note for the command.
void hold_measure_params(Node note);
Node chord_estimated_width(Node note, int16_t *width, int16_t *clef_or_anno, int16_t *has_notes,
                           int16_t *special_rest);
// Fills record from the walk's positions and moves them on; 1 while
// measures follow (record->bars > 0).
int16_t get_meas_info(MeasureRecord *record);
int16_t keep_system_break(const MeasureRecord *records, int count, Node start, Node endsyst);

// --- break plans (systems_plan.cpp) ---
struct DensityPlan {
    int16_t pages = 0;
    int16_t systems = 0;
    int32_t max_density = 0; // percent of the unit
    int32_t min_density = 0;
};
// Mode -3: marks new_sys_start on the records by a running sum against the
// target width per system. unit and density must be positive.
DensityPlan plan_by_density(MeasureRecord *records, int count, int32_t total, int32_t unit,
                            int systems_per_page, int density);
// Mode -3's pages: marks new_page_start on the records that start a system
// where page P (from 1) of `pages` reaches its share of `systems`.
void plan_density_pages(MeasureRecord *records, int count, int systems, int pages);
// Mode -4: for bar lines 1..bar_count along the start voice, which start a
// system after them (0 none, 1 system, 2 system and page).
std::vector<int8_t> plan_by_count(int bar_count, int measures_per_system, int systems_per_page);
// Modes -1 and -2: for the score's system ends in order (true when one ends
// a page), whether each starts a page in the new layout.
std::vector<bool> plan_copied_pages(const std::vector<bool> &score_page_ends, bool copy_pages,
                                    int systems_per_page);

// The bar list of mode -5 and of the dialog: the first record's bar, then
// for every later system start ',' (';' when it starts a page) and its
// bar. Empty when the text would reach max_length characters.
std::string bar_list_text(const MeasureRecord *records, int count, size_t max_length = 3000);
enum BarListError : int16_t {
    BAR_LIST_OK = 0,
    BAR_LIST_NO_NUMBER,     // "The list must start with a number."
    BAR_LIST_SEPARATOR,     // a separator other than ',' and ';' near *where
    BAR_LIST_BAD_NUMBER,    // *where is below 1 or past the last record
};
// Marks new_sys_start and new_page_start from the list; *where gets the
// number the message names.
BarListError parse_bar_list(const char *text, MeasureRecord *records, int count, int32_t *where);
// The message of an error, as the dialog shows it.
std::string bar_list_message(BarListError error, int32_t where);

// --- system starts (system_starts.cpp) ---
int16_t insert_system_start(Node note, int16_t page_start, int16_t from_page_start);
void insert_endsyst_on_voice(Node node, int16_t page_start);
void delete_system_start(Node node, int16_t backward, int16_t from_page_start, int16_t no_staff_check);
void remove_redundant_signatures(Node endsyst);
// insert_system_start without its level-2 refusal: *refused is set instead
// (the caller undoes its own work first, then reports).
int16_t insert_system_start_quietly(Node note, int16_t page_start, int16_t from_page_start, int16_t *refused);
// The same with system_nodes already holding, per voice, the ENDSYST that
// starts note's system, and t the note's time in it.
int16_t insert_system_start_in_system(Node note, int32_t t, int16_t page_start, int16_t *refused);
extern const char *const not_at_timing_boundary;

// --- the Page menu (page_breaks.cpp) ---
void split_system_at_note(Node note);
void add_to_next_system(Node note);
void add_to_next_page(int16_t this_page);

// --- the command (systems_command.cpp) ---
// What the dialog offers at first: systems that fit on a page (from the
// staff distance), the width unit (0.4 of the line width, page units),
// pages and systems per page. False when the margins leave no width.
struct SystemsEstimate {
    int32_t systems_fit = 0;
    int32_t unit = 0;
    int16_t pages = 0;
    int16_t systems_per_page = 0;
};
bool estimate_systems(const MeasureRecord *records, int count, int32_t total, SystemsEstimate *out);
extern const char *const too_few_notes;
int16_t systems(Node start, int16_t new_context);
// What the dialog answers; mode -3 also gives the systems and pages
// plan_by_density worked out.
struct SystemsChoice {
    int16_t mode = SYSTEMS_BY_DENSITY;
    int16_t per_page = 1, density = 100, per_system = 4, systems = 0, pages = 0;
};
// 0 for Cancel.
using SystemsAsk = int16_t (*)(MeasureRecord *records, int count, int32_t total, SystemsChoice *choice);
// The command with its questions asked by ask rather than the dialog.
int16_t systems_run(Node start, int16_t new_context, SystemsAsk ask);
int16_t systems_dialog(MeasureRecord *records, int count, int32_t total, int16_t *mode, int16_t *systems_per_page,
                       int16_t *density, int16_t *measures_per_system, int16_t *system_count, int16_t *pages);

// --- piece checks (piece_checks.cpp) ---
int32_t find_invisible_notes(int16_t *voice);
