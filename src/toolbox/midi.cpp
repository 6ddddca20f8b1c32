// MIDI Manager over the layer's devices: sign-in, packets out, the input
// queue behind the frame's one-message slot, and the wake-up timer.
#include "toolbox/event_input.h"
#include "toolbox/globals.h"
#include "toolbox/midi.h"
#include "toolbox/midi_devices.h"
#include "toolbox/pass_guard.h"
#include "toolbox/time_manager.h"
#include "toolbox/utility.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QString>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>

namespace {

MidiDevices *chosen_devices = nullptr;

MidiDevices &devices() { return chosen_devices ? *chosen_devices : system_midi_devices(); }

// The output is used from the interface thread and from the timer's task;
// the lock keeps a device from seeing two messages at once.
std::mutex output_lock;
std::unique_ptr<MidiOutputDevice> output;
std::unique_ptr<MidiInputDevice> input;

// Input received and not yet handed to the frame, oldest first.
std::mutex input_lock;
std::deque<uint32_t> input_queue;

// Hands the oldest queued message to the frame; false when none waits.
bool deliver_one_input()
{
    uint32_t word;
    {
        std::lock_guard hold(input_lock);
        if (input_queue.empty())
            return false;
        word = input_queue.front();
        input_queue.pop_front();
    }
    frame_midi_message(USER_MIM_DATA, intptr_t(word));
    wake_passes();  // note entry reads the slot in the next pass
    return true;
}

// The timer's task sends too, and a message box belongs to the interface
// thread: from the task the message waits for the event loop.
void report_on_interface_thread(const QString &text)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        OutputMsg(nullptr, "%s", qPrintable(text));
        return;
    }
    QMetaObject::invokeMethod(app, [text] { OutputMsg(nullptr, "%s", qPrintable(text)); }, Qt::QueuedConnection);
}

// A Hear that plays into a synthesizer without sound output would look
// like a program that does nothing; the user is told why, once a session.
// Sends come from the timer's task too: the message waits for the
// interface thread's queue either way, so no alert opens inside a send.
std::atomic<bool> unheard_told{false};

// A played key sounds when it goes down and is entered when it comes up:
// an alert opened in between would take its release, and the note with it.
// The message waits until what the user holds is let go and the program has
// done what that asked (the note entered and its page formatted).
void tell_once_input_rests()
{
    if (!input_at_rest() || pass_guard_depth() > 0 || work_pending()) {
        QTimer::singleShot(50, QCoreApplication::instance(), tell_once_input_rests);
        return;
    }
    OutputMsg(nullptr, "%s", nothing_heard_text);
}

void tell_nothing_is_heard()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || unheard_told.exchange(true))
        return;
    QMetaObject::invokeMethod(app, tell_once_input_rests, Qt::QueuedConnection);
}

}  // namespace

const char *const nothing_heard_text =
    "Nothing can be heard: the Built-in Synthesizer found no sound output on this computer "
    "(no sound card, or no sound server running).\n"
    "Start the computer's sound and choose Hear > MIDI Output again, or choose a MIDI device there.";

void forget_nothing_heard_told() { unheard_told = false; }

void use_midi_devices(MidiDevices *devices) { chosen_devices = devices; }

void midi_input_arrived(uint32_t word)
{
    {
        std::lock_guard hold(input_lock);
        input_queue.push_back(word);
    }
    // One delivery per message, so that each reaches the slot in turn even
    // when MIDIPoll took some of them first.
    if (QCoreApplication *app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [] { deliver_one_input(); }, Qt::QueuedConnection);
}

OSErr MIDISignIn(OSType, int32_t, Handle, const char *)
{
    {
        std::lock_guard hold(output_lock);
        output = devices().open_output(G->midiOutDevice);
        if (!output)
            return 1;
    }
    MidiInputOpen result = MidiInputOpen::failed;
    int error = 0;
    input = devices().open_input(G->midiInDevice, &result, &error);
    if (result == MidiInputOpen::no_device)
        OutputMsg(nullptr, "No MIDI input device driver is installed on your computer!\n"
                           "You will be limited to MIDI output without MIDI input.");
    else if (result == MidiInputOpen::failed)
        OutputMsg(nullptr, "MIDISignIn():\nAn error in midiInOpen() = %d", error);
    G->midiInPacket.tStamp = MIDIGetCurTime(0);
    return 0;
}

Boolean MIDIInputOpened() { return input != nullptr; }

void MIDISignOut(OSType)
{
    // No task may send to a device after it closed.
    stop_time_manager();
    input.reset();
    std::lock_guard hold(output_lock);
    output.reset();
}

OSErr MIDIWritePacket(int16_t, const MIDIPacket *packet)
{
    // len counts the 6 header bytes; the data cannot run past the packet.
    if (packet->len < 7)
        return midiWriteErr;
    size_t count = std::min<size_t>(packet->len - 6, sizeof packet->data);
    int error;
    {
        std::lock_guard hold(output_lock);
        if (!output)
            return midiWriteErr;
        if (count < 4) {
            uint32_t word = 0;
            for (size_t i = 0; i < count; ++i)
                word |= uint32_t(packet->data[i]) << (8 * i);
            switch (output->send_short(word, int(count))) {
            case MidiSend::sent: return noErr;
            case MidiSend::unheard: tell_nothing_is_heard(); return noErr;
            case MidiSend::not_ready:
            case MidiSend::failed: return midiWriteErr;
            }
        }
        switch (output->send_long(packet->data, count)) {
        case MidiSend::sent: return noErr;
        case MidiSend::unheard: tell_nothing_is_heard(); return noErr;
        case MidiSend::not_ready: return midiWriteErr;
        case MidiSend::failed: break;
        }
        error = output->last_error();
    }
    report_on_interface_thread(QString::asprintf("MIDIWritePacket():\nmidiOutLongMsg() returned %d.", error));
    return noErr;
}

void MIDIPoll(int16_t, uint32_t)
{
    while (G->midiInPacket.len == 0 && deliver_one_input()) {
    }
}

Boolean MIDIWorldChanged(OSType)
{
    MIDIPoll(0, 0);
    return false;
}

void MIDIWakeUp(int16_t, uint32_t, uint32_t period, void (*timeProc)(uint32_t time, uint32_t))
{
    G->timeProc = timeProc;
    set_wake_up_period(0);
    if (period && !set_wake_up_period(period))
        OutputMsg(nullptr, "MIDIWakeUp():\nAn error in timeSetEvent().");
}

std::vector<std::string> MIDIOutputDeviceNames() { return devices().output_names(); }
std::vector<std::string> MIDIInputDeviceNames() { return devices().input_names(); }
