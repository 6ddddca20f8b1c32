// A held key under a real X server: the toolbox, started as the program
// starts it, has asked the server to send a held key's repeats as presses
// alone. Without that each repeat comes as a release and a press, which the
// toolkit tells from the hand's only when both are queued already: whether
// a held key repeats into new notes would then depend on how busy the
// machine is. The child run of this test program starts the toolbox under
// xvfb-run and asks the server what it was told for its own connection.
#include <gtest/gtest.h>

#include <QString>

#include <cstdlib>
#include <string>
#include <unistd.h>

#include "support/xvfb_child.h"
#include "toolbox/startup.h"
#include "x11_queries.h"

namespace {

// The child's exit codes.
enum : int { ASKED = 0, NO_DISPLAY = 2, NOT_ASKED = 3 };

int16_t no_handler(LibGlobals *, int16_t) { return 0; }

} // namespace

VORN_CHILD_SCRIPT(held_keys_child)
{
    single_instance_set_name(("vorn-held-keys-test-" + std::to_string(getpid())).c_str());
    char program[] = "vorn";
    char *argv[] = {program, nullptr};
    LibInit(no_handler, 1, argv);
    Rect place{0, 0, 640, 480};
    LibShow(&place, nullptr);
    const int detectable = detectable_key_repeat_on_server();
    std::_Exit(detectable < 0 ? NO_DISPLAY : detectable ? ASKED : NOT_ASKED);
}

TEST(HeldKeysUnderX, TheServerSendsAHeldKeysRepeatsAsPressesAlone)
{
    QString errors;
    const int code = run_child_under_xvfb("held_keys_child", "VORN_TEST_HELD_KEYS", "1", &errors);
    EXPECT_NE(code, NO_DISPLAY) << "the child had no X display\n" << errors.toStdString();
    EXPECT_EQ(code, ASKED) << "detectable key repeat was not asked of the server\n" << errors.toStdString();
}
