// The future-event queue: PLAY nodes in time order, filled ahead by the
// interface thread and sent by the timer task. The task never allocates or
// frees: sent nodes stay linked until the interface thread next queues, and
// a list the task unlinks at a stop-all waits in the hand-off slot until the
// interface thread next takes the queue lock.
#include "midi/midi_locks.h"
#include "midi/midi_output.h"
#include "midi/midi_services.h"

#include "model/fields.h"
#include "model/pool.h"
#include "model/report_error.h"

#include <algorithm>
#include <atomic>

namespace {

struct EventList {
    Node head, tail;
};

EventList future_event_list;  // under the queue lock
EventList handed_back;        // under the queue lock
// A flushed queue lost the stop-all that would have ended the task: the
// task stops at its next look at an empty queue unless it is primed first.
bool stop_when_empty = false; // under the queue lock

// One alert for a stretch of queueing while the task is not armed.
bool alerted_unarmed = false;

// MIDI-clock times wrap: a is later than b when their difference says so.
bool later(uint32_t a, uint32_t b) { return int32_t(a - b) > 0; }

void append(EventList &to, EventList run)
{
    if (!run.head)
        return;
    if (!to.head) {
        to = run;
        return;
    }
    set_next(to.tail, run.head);
    set_back(run.head, to.tail);
    to.tail = run.tail;
}

// The interface thread's part, under the queue lock: returns what the task
// handed back, and the sent run at the head, to the pool.
void reclaim()
{
    if (handed_back.head) {
        destroy_Orlan_list(handed_back.head);
        handed_back = {};
    }
    Node n = future_event_list.head;
    while (n && !xplay_new(n))
        n = next(n);
    if (n == future_event_list.head)
        return;
    Node sent = future_event_list.head;
    if (n) {
        set_next(back(n), NIL);
        set_back(n, NIL);
        future_event_list.head = n;
    } else {
        future_event_list = {};
    }
    destroy_Orlan_list(sent);
}

bool task_armed() { return std::atomic_ref<int16_t>(midi_task_record()->qType).load() < 0; }

// Takes a PLAY node for one of the *_in_future calls. Events queued while
// the task is not armed would wait for a priming that may never come (and
// the next Hear waits for an empty queue): the task is primed here.
Node new_play_node(const char *caller, uint8_t operation, uint32_t time)
{
    if (task_armed()) {
        alerted_unarmed = false;
    } else if (!alerted_unarmed) {
        alerted_unarmed = true;
        report_error(4, "Time Manager not interrupting for %s()", caller);
    }
    Node n = newOrlan(PLAY, 0);
    set_xplay_operation(n, operation);
    set_xplay_new(n, 1);
    set_xplay_time(n, time);
    return n;
}

void queue_and_prime(Node n)
{
    queue_future_event(n);
    prime_midi_task();
}

void set_note(Node n, uint16_t pitch, int mode, int channel, int channel_count)
{
    set_xplay_pitch(n, pitch);
    set_xplay_synth(n, uint32_t(mode));
    set_xplay_channel(n, uint32_t(channel));
    set_xplay_monochans(n, uint32_t(channel_count));
}

} // namespace

void queue_future_event(Node node)
{
    QueueHold hold;
    reclaim();
    EventList &list = future_event_list;
    set_next(node, NIL);
    set_back(node, NIL);
    if (!list.head) {
        list = {node, node};
        return;
    }
    // New events are nearly always the latest: search from the tail. Equal
    // times keep their queueing order.
    Node after = list.tail;
    while (after && later(xplay_time(after), xplay_time(node)))
        after = back(after);
    if (!after) {
        set_next(node, list.head);
        set_back(list.head, node);
        list.head = node;
        return;
    }
    Node following = next(after);
    set_next(after, node);
    set_back(node, after);
    set_next(node, following);
    if (following)
        set_back(following, node);
    else
        list.tail = node;
}

bool send_due_events(uint32_t now)
{
    QueueHold hold;
    for (Node n = future_event_list.head; n && !later(xplay_time(n), now); n = next(n)) {
        if (!xplay_new(n))
            continue;
        uint32_t time = xplay_time(n);
        switch (xplay_operation(n)) {
        case START_NOTE:
            note_on(uint16_t(xplay_pitch(n)), int(xplay_vol(n)), int(xplay_synth(n)), int(xplay_channel(n)),
                    int(xplay_monochans(n)), time, false);
            break;
        case STOP_NOTE:
            note_off(uint16_t(xplay_pitch(n)), int(xplay_synth(n)), int(xplay_channel(n)), int(xplay_monochans(n)),
                     time, false);
            break;
        case SEND_MIDI:
            send_midi_data(xplay_midi_bytes(n), int(std::min<uint32_t>(xplay_midibytes(n), MAXRAWMIDI)), time, false);
            break;
        case STOP_ALL_NOTES:
            all_notes_off(NOTES_OFF_TASK);
            append(handed_back, future_event_list);
            future_event_list = {};
            clear_metronome_next_beat();
            // Cleared under the queue lock, so an event queued from now on
            // finds the task stopped and primes it again. The task has
            // stopped: a flush before this asks nothing more of the next one.
            std::atomic_ref<int16_t>(midi_task_record()->qType).store(0);
            stop_when_empty = false;
            return false;
        }
        set_xplay_new(n, 0);
    }
    if (stop_when_empty && !future_event_list.head) {
        stop_when_empty = false;
        std::atomic_ref<int16_t>(midi_task_record()->qType).store(0);
        return false;
    }
    return true;
}

void task_wanted() { stop_when_empty = false; }

bool future_queue_empty()
{
    QueueHold hold;
    reclaim();
    return !future_event_list.head;
}

void flush_future_queue()
{
    QueueHold hold;
    reclaim();
    if (future_event_list.head)
        destroy_Orlan_list(future_event_list.head);
    future_event_list = {};
    stop_when_empty = true;
    all_notes_off(NOTES_OFF_NOW);
}

void visit_queued_play_nodes(void (*visit)(Node play))
{
    QueueHold hold;
    for (Node n = future_event_list.head; n; n = next(n))
        visit(n);
}

int future_queue_length()
{
    QueueHold hold;
    int count = 0;
    for (Node n = future_event_list.head; n; n = next(n))
        ++count;
    return count;
}

std::vector<Node> future_queue_nodes()
{
    QueueHold hold;
    std::vector<Node> nodes;
    for (Node n = future_event_list.head; n; n = next(n))
        nodes.push_back(n);
    return nodes;
}

void start_note_in_future(uint16_t pitch, int volume, int mode, int channel, int channel_count, uint32_t time)
{
    Node n = new_play_node("start_note_in_future", START_NOTE, time);
    set_note(n, pitch, mode, channel, channel_count);
    set_xplay_vol(n, uint32_t(std::clamp(volume, 0, 255)));
    queue_and_prime(n);
}

void stop_note_in_future(uint16_t pitch, int mode, int channel, int channel_count, uint32_t time)
{
    Node n = new_play_node("stop_note_in_future", STOP_NOTE, time);
    set_note(n, pitch, mode, channel, channel_count);
    queue_and_prime(n);
}

void send_midi_data_in_future(const uint8_t *bytes, int count, uint32_t time)
{
    Node n = new_play_node("send_midi_data_in_future", SEND_MIDI, time);
    // A node holds MAXRAWMIDI bytes; more would overrun its record.
    count = std::clamp(count, 0, MAXRAWMIDI);
    set_xplay_midibytes(n, uint32_t(count));
    for (int i = 0; i < count; ++i)
        set_xplay_midi(n, i, bytes[i]);
    queue_and_prime(n);
}

void stop_all_notes_in_future(uint32_t time)
{
    Node n = new_play_node("stop_all_notes_in_future", STOP_ALL_NOTES, time);
    queue_and_prime(n);
}
