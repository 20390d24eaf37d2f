// The leak check at a test program's exit against the thread-local blocks of
// libraries loaded at run time: a block that starts 16 bytes into a memory
// page (where GCC 12's sanitizer runtime looks for the block header of old C
// libraries, see src/app/SanitizerDefaults.cpp) leaves the check working,
// both ways. And the suppressions the test script gives the check
// (scripts/lsan.supp) leave out the blocks the PulseAudio library and
// GStreamer's Vulkan library leave behind, but never a block of ours.
#include "ServerProcess.h"
#include "TestSupport.h"

#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

constexpr char ProbeTest[] = "LeakCheck.DISABLED_ThreadLocalBlockAtAPageStart";
constexpr char SoundLibraryProbeTest[] = "LeakCheck.DISABLED_SoundLibraryBlocksBesideOurs";
constexpr char VulkanLibraryProbeTest[] = "LeakCheck.DISABLED_VulkanErrorTextBesideOurs";

// Run as a child of the test below. Loads the probe library, takes small
// allocations until the next one starts a page, and has the C library make
// this thread's block of the probe's variable right then, so that it starts
// 16 bytes into the page. An allocation held only by that block stays
// reachable; with MJ_TLS_PROBE_LEAK set the block lets go of it, and the check
// must report the leak.
TEST(LeakCheck, DISABLED_ThreadLocalBlockAtAPageStart)
{
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "only a sanitized build checks for leaks";
#else
    void* library = dlopen(MJ_TLS_PROBE, RTLD_NOW);
    ASSERT_TRUE(library) << dlerror();
    const auto slotOf = reinterpret_cast<void** (*)()>(dlsym(library, "mj_tls_probe_slot"));
    ASSERT_TRUE(slotOf);
    std::vector<void*> taken;
    taken.reserve(1024);
    while (taken.size() < taken.capacity()) {
        taken.push_back(std::malloc(8));
        if ((reinterpret_cast<uintptr_t>(taken.back()) & 4095) == 4096 - 16)
            break; // the next one of this size starts a page
    }
    void** slot = slotOf();
    const uintptr_t at = reinterpret_cast<uintptr_t>(slot) & 4095;
    *slot = std::malloc(64);
    if (qEnvironmentVariableIsSet("MJ_TLS_PROBE_LEAK"))
        *slot = nullptr;
    for (void* p : taken)
        std::free(p);
    EXPECT_EQ(at, 16u) << "the block did not land where it was meant to";
#endif
}

TEST(LeakCheck, AThreadLocalBlockAtAPageStartKeepsTheCheckWorking)
{
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "only a sanitized build checks for leaks";
#else
    const struct {
        const char* what;
        bool leak;
    } cases[] = {{"held by the block", false}, {"let go", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (c.leak)
            env.insert(QStringLiteral("MJ_TLS_PROBE_LEAK"), QStringLiteral("1"));
        const mjtest::ChildRun run = mjtest::RunTestInChild(QLatin1String(ProbeTest), env);
        EXPECT_TRUE(run.output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << qPrintable(run.output);
        EXPECT_FALSE(run.output.contains(QStringLiteral("fatal error"))) << qPrintable(run.output);
        if (c.leak) {
            EXPECT_NE(run.exitCode, 0);
            EXPECT_TRUE(run.output.contains(QStringLiteral("Direct leak of 64 byte(s)"))) << qPrintable(run.output);
        } else {
            EXPECT_EQ(run.exitCode, 0) << qPrintable(run.output);
        }
    }
#endif
}

#if defined(__SANITIZE_ADDRESS__)
void* volatile ownBlock = nullptr;
bool calledBack = false;

// Called by the PulseAudio library's main loop: with MJ_OWN_LEAK set it
// allocates a block and lets go of it. The stack of that block goes through
// the library, so a suppression of the whole library would hide it.
void OnceFromTheLoop(void*, void*)
{
    calledBack = true;
    if (qEnvironmentVariableIsSet("MJ_OWN_LEAK")) {
        ownBlock = new char[77];
        ownBlock = nullptr;
    }
}
#endif

// Run as a child of the test below. Makes a PulseAudio main loop, has it call
// back into our code once, and lets go of the loop, whose blocks (the
// library's own) leak.
TEST(LeakCheck, DISABLED_SoundLibraryBlocksBesideOurs)
{
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "only a sanitized build checks for leaks";
#else
    void* library = dlopen("libpulse.so.0", RTLD_NOW);
    ASSERT_TRUE(library) << dlerror();
    const auto mainloopNew = reinterpret_cast<void* (*)()>(dlsym(library, "pa_mainloop_new"));
    const auto apiOf = reinterpret_cast<void* (*)(void*)>(dlsym(library, "pa_mainloop_get_api"));
    const auto once =
        reinterpret_cast<void (*)(void*, void (*)(void*, void*), void*)>(dlsym(library, "pa_mainloop_api_once"));
    const auto iterate = reinterpret_cast<int (*)(void*, int, int*)>(dlsym(library, "pa_mainloop_iterate"));
    ASSERT_TRUE(mainloopNew && apiOf && once && iterate);
    void* loop = mainloopNew();
    ASSERT_TRUE(loop);
    once(apiOf(loop), &OnceFromTheLoop, nullptr);
    EXPECT_GE(iterate(loop, 0, nullptr), 0);
    EXPECT_TRUE(calledBack);
    loop = nullptr;
#endif
}

#if defined(__SANITIZE_ADDRESS__)
// What a probe run in a child shows of the suppressions: the library's
// blocks are reported without them (each of `reported` in the report), left
// out with them (`named` nowhere in it), and a block of ours beside them,
// whose stack goes through `ownStackThrough`, is still reported.
struct SuppressionProbe {
    const char* test;
    QStringList reported;
    QString named;
    QString ownStackThrough;
};

void CheckSuppressions(const SuppressionProbe& probe)
{
    const QString suppressions =
        QStringLiteral("suppressions=" MJ_SOURCE_DIR "/scripts/lsan.supp:print_suppressions=0");
    const struct {
        const char* what;
        bool suppressed;
        bool ownLeak;
    } cases[] = {{"without the suppressions", false, false},
                 {"the library's blocks alone", true, false},
                 {"a block of ours beside them", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (c.suppressed)
            env.insert(QStringLiteral("LSAN_OPTIONS"), suppressions);
        else
            env.remove(QStringLiteral("LSAN_OPTIONS"));
        if (c.ownLeak)
            env.insert(QStringLiteral("MJ_OWN_LEAK"), QStringLiteral("1"));
        const mjtest::ChildRun run = mjtest::RunTestInChild(QLatin1String(probe.test), env);
        EXPECT_TRUE(run.output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << qPrintable(run.output);
        if (!c.suppressed) {
            // The probe leaves the library's blocks behind: the check sees them.
            EXPECT_NE(run.exitCode, 0);
            for (const QString& text : probe.reported)
                EXPECT_TRUE(run.output.contains(text)) << qPrintable(text) << "\n" << qPrintable(run.output);
            continue;
        }
        EXPECT_FALSE(run.output.contains(probe.named)) << qPrintable(run.output);
        if (c.ownLeak) {
            // A rule naming the whole library would hide it: the stack of our
            // block names the library's frame that called our function.
            EXPECT_NE(run.exitCode, 0);
            EXPECT_TRUE(run.output.contains(QStringLiteral("Direct leak of 77 byte(s)"))) << qPrintable(run.output);
            EXPECT_TRUE(run.output.contains(probe.ownStackThrough))
                << "the stack of our block goes through the library";
        } else {
            EXPECT_EQ(run.exitCode, 0) << qPrintable(run.output);
        }
    }
}
#endif

TEST(LeakCheck, TheSuppressionsLeaveOutTheSoundLibrarysBlocksButNotOurs)
{
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "only a sanitized build checks for leaks";
#else
    CheckSuppressions({SoundLibraryProbeTest, {QStringLiteral("in pa_xmalloc")}, QStringLiteral("in pa_xmalloc"),
                       QStringLiteral("libpulse.so")});
#endif
}

#if defined(__SANITIZE_ADDRESS__)
bool loggedFromOpen = false;

// GStreamer's log function: the library calls it for each message it logs.
// With MJ_OWN_LEAK set it allocates a block and lets go of it, once, while
// the Vulkan library opens its instance; the stack of that block goes
// through GStreamer.
void OnGstreamerLog(void*, int, const char*, const char* function, int, void*, void*, void*)
{
    if (loggedFromOpen || qstrcmp(function, "gst_vulkan_instance_open") != 0)
        return;
    loggedFromOpen = true;
    if (qEnvironmentVariableIsSet("MJ_OWN_LEAK")) {
        ownBlock = new char[77];
        ownBlock = nullptr;
    }
}
#endif

// Run as a child of the test below. Opens a GStreamer Vulkan instance, as the
// Vulkan device provider does when asked for the cameras, on a machine
// without a Vulkan driver (the loader is pointed at a driver file that does
// not exist), with a log function of ours that the library calls while it
// opens. The open fails and the library loses the text of its error.
TEST(LeakCheck, DISABLED_VulkanErrorTextBesideOurs)
{
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "only a sanitized build checks for leaks";
#else
    const QByteArray noDriver = MJ_BUILD_DIR "/no-vulkan-driver.json";
    qputenv("VK_DRIVER_FILES", noDriver);
    qputenv("VK_ICD_FILENAMES", noDriver);
    void* gstreamer = dlopen("libgstreamer-1.0.so.0", RTLD_NOW);
    void* vulkan = dlopen("libgstvulkan-1.0.so.0", RTLD_NOW);
    void* glib = dlopen("libglib-2.0.so.0", RTLD_NOW);
    ASSERT_TRUE(gstreamer && vulkan && glib) << dlerror();
    using LogFunction = void (*)(void*, int, const char*, const char*, int, void*, void*, void*);
    const auto init = reinterpret_cast<void (*)(int*, char***)>(dlsym(gstreamer, "gst_init"));
    const auto addLog =
        reinterpret_cast<void (*)(LogFunction, void*, void (*)(void*))>(dlsym(gstreamer, "gst_debug_add_log_function"));
    const auto removeLog =
        reinterpret_cast<unsigned (*)(LogFunction)>(dlsym(gstreamer, "gst_debug_remove_log_function"));
    const auto threshold =
        reinterpret_cast<void (*)(const char*, int)>(dlsym(gstreamer, "gst_debug_set_threshold_for_name"));
    const auto unref = reinterpret_cast<void (*)(void*)>(dlsym(gstreamer, "gst_object_unref"));
    const auto instanceNew = reinterpret_cast<void* (*)()>(dlsym(vulkan, "gst_vulkan_instance_new"));
    const auto openInstance = reinterpret_cast<int (*)(void*, void**)>(dlsym(vulkan, "gst_vulkan_instance_open"));
    const auto errorFree = reinterpret_cast<void (*)(void*)>(dlsym(glib, "g_error_free"));
    ASSERT_TRUE(init && addLog && removeLog && threshold && unref && instanceNew && openInstance && errorFree);
    init(nullptr, nullptr);
    removeLog(nullptr); // the log function that writes to the terminal
    addLog(&OnGstreamerLog, nullptr, nullptr);
    threshold("vulkaninstance", 4); // its information messages
    void* instance = instanceNew();
    ASSERT_TRUE(instance);
    struct Error {
        uint32_t domain;
        int code;
        char* message;
    }* error = nullptr;
    EXPECT_FALSE(openInstance(instance, reinterpret_cast<void**>(&error)));
    ASSERT_TRUE(error);
    EXPECT_TRUE(QByteArray(error->message).contains("vkCreateInstance")) << error->message;
    errorFree(error);
    unref(instance);
    EXPECT_TRUE(loggedFromOpen);
#endif
}

TEST(LeakCheck, TheSuppressionsLeaveOutTheVulkanLibrarysErrorTextButNotOurs)
{
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "only a sanitized build checks for leaks";
#else
    // The text the library loses, with the function that lost it.
    CheckSuppressions({VulkanLibraryProbeTest,
                       {QStringLiteral("Direct leak of 17 byte(s)"), QStringLiteral("in gst_vulkan_error_to_g_error")},
                       QStringLiteral("gst_vulkan_error_to_g_error"), QStringLiteral("libgstreamer-1.0.so")});
#endif
}

} // namespace
