// The single instance's name and what it leaves behind.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>
#include <string>

#include "toolbox/startup.h"

namespace {

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const char *value) : name_(name), had_(qEnvironmentVariableIsSet(name))
    {
        old_ = qgetenv(name);
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~ScopedEnv()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char *name_;
    bool had_;
    QByteArray old_;
};

} // namespace

// An editor started on another display must not be handed to an instance
// that cannot show anything there; one started on the same display must.
TEST(SingleInstance, KeyNamesUserAndDisplay)
{
    ScopedEnv user("USER", "ann");
    std::string first, again, other, none;
    {
        ScopedEnv display("DISPLAY", ":0");
        first = single_instance_default_key();
        again = single_instance_default_key();
    }
    {
        ScopedEnv display("DISPLAY", "host:10.0");
        other = single_instance_default_key();
    }
    {
        ScopedEnv display("DISPLAY", nullptr);
        none = single_instance_default_key();
    }
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    EXPECT_EQ(none, "vorn-ann");
    for (const std::string &key : {first, other}) {
        EXPECT_EQ(key.rfind("vorn-ann-", 0), 0u) << key;
        EXPECT_EQ(key.find_first_of("/:"), std::string::npos) << key << " is one file name";
    }
}

// Run by RemovesItsSocketAndLock as a process of its own: starts the
// instance, checks that its files exist, and ends the ordinary way.
TEST(SingleInstanceChild, StartsAndEnds)
{
    // Only the child side of SingleInstance.RemovesItsSocketAndLock; it is
    // left out of test discovery and does nothing when started on its own.
    if (!std::getenv("VORN_TEST_INSTANCE_FILES"))
        return;
    single_instance_set_name("vorn-files");
    ASSERT_TRUE(single_instance_start("vorn"));
    QDir runtime(qEnvironmentVariable("XDG_RUNTIME_DIR"));
    EXPECT_TRUE(runtime.exists("vorn-files.socket"));
    EXPECT_TRUE(runtime.exists("vorn-files.lock"));
}

TEST(SingleInstance, RemovesItsSocketAndLock)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VORN_TEST_INSTANCE_FILES", "1");
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SingleInstanceChild.StartsAndEnds"});
    ASSERT_TRUE(child.waitForStarted(60000));
    ASSERT_TRUE(child.waitForFinished(600000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString();
    QStringList left =
        QDir(runtime.path()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot | QDir::Hidden);
    EXPECT_EQ(left.join(' ').toStdString(), "");
}
