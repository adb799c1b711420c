// The switch box without a window: the edge detection of the input
// handler, finding the box among the IO-Warrior devices, and the polling
// thread against a simulated library, run on a real thread so that the
// sanitizers see the stop protocol between the two threads.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/AppState.h"
#include "engine/ClickActions.h"
#include "settings/Settings.h"
#include "switches/SwitchBox.h"

namespace {

// Codes posted by OnSwitchInput in the single-threaded edge tests, in posting order; tests clear
// it before use.
std::vector<int> g_requests;

// Installed as the click-request poster; it only appends the code.
void RecordRequest(int code) { g_requests.push_back(code); }

// ---------------------------------------------------------------------------
// Edge detection, one pass per byte.

struct EdgeCase {
    // Case name, also used as the gtest parameter name.
    const char* name;
    // Stored into g_SwitchClickAction before the bytes are fed; a rising bit 0 posts this value.
    int currentAction;
    // Input bytes, one OnSwitchInput call each; the last must also end up in g_SwitchInput.
    std::vector<unsigned char> passes;
    // Expected posted codes across all passes, in order.
    std::vector<int> requests;
};

class SwitchEdges : public ::testing::TestWithParam<EdgeCase> {
protected:
    void SetUp() override {
        SetClickRequestPoster(&RecordRequest);
        // A released box: no bit counts as pressed before the case starts.
        const unsigned char released = 0;
        OnSwitchInput(&released);
        // A released byte posts nothing, but clearing keeps the expected list exact.
        g_requests.clear();
    }
    // Restores the globals the cases wrote, so later suites see no action and a zero input byte;
    // the poster is removed so no stray call writes g_requests.
    void TearDown() override {
        SetClickRequestPoster(nullptr);
        g_SwitchClickAction = ClickActionNone;
        g_SwitchInput = 0;
    }
};

TEST_P(SwitchEdges, EachNewlyPressedSwitchRequestsItsActionOnceInBitOrder) {
    const EdgeCase& c = GetParam();
    g_SwitchClickAction = c.currentAction;
    // Each byte is one polling pass; a request is posted only for a bit that was 0 in the previous
    // pass and is 1 now.
    for (unsigned char byte : c.passes) OnSwitchInput(&byte);
    EXPECT_EQ(g_requests, c.requests);
    EXPECT_EQ(g_SwitchInput.load(), c.passes.back()) << "the last byte is the switch input byte";
}

// Bit 5 posts Left, 4 Middle, 3 Right, 2 Double, 1 Drag and bit 0 the current action, from bit 5
// down. In AllSix the current action is Double, so Double appears twice. Bits 6 and 7 post nothing
// but are kept, and a held bit 6 does not hide a rising bit 5 (0x40 then 0x60).
// ReleasingRequestsNothing writes the codes of the same six bits as numbers, ending with 0 for the
// current action.
INSTANTIATE_TEST_SUITE_P(
    Passes, SwitchEdges,
    ::testing::Values(
        EdgeCase{"HeldLeftRequestsOnce", 0, {0x20, 0x20, 0x20, 0x20}, {ClickActionLeft}},
        EdgeCase{"ReleasedAndPressedAgain", 0, {0x20, 0x00, 0x20}, {ClickActionLeft, ClickActionLeft}},
        EdgeCase{"LeftBeforeRightInOnePass", 0, {0x28}, {ClickActionLeft, ClickActionRight}},
        EdgeCase{"AllSixInOnePassFromBit5Down", ClickActionDouble, {0x3F},
                 {ClickActionLeft, ClickActionMiddle, ClickActionRight, ClickActionDouble, ClickActionDrag,
                  ClickActionDouble}},
        EdgeCase{"SecondSwitchWhileFirstHeld", 0, {0x20, 0x28, 0x28}, {ClickActionLeft, ClickActionRight}},
        EdgeCase{"Bit0RequestsTheCurrentAction", ClickActionRight, {0x01}, {ClickActionRight}},
        EdgeCase{"Bit0RequestsNoneWhenPaused", ClickActionNone, {0x01}, {ClickActionNone}},
        EdgeCase{"Bits6And7RequestNothingButKeepTheByte", ClickActionLeft, {0xC0, 0x80, 0x40}, {}},
        EdgeCase{"Bit6HeldDoesNotHideAPress", 0, {0x40, 0x60}, {ClickActionLeft}},
        EdgeCase{"ReleasingRequestsNothing", 0, {0x3F, 0x00, 0x00}, {1, 2, 3, 4, 5, 0}}),
    [](const ::testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

// Bit 0 reads g_SwitchClickAction at the moment it rises: Middle is posted on the first rise, the
// change to Drag while held posts nothing, and the next rise after a release posts Drag.
TEST(SwitchEdgesBit0, ReadsTheActionCurrentWhenTheBitRises) {
    SetClickRequestPoster(&RecordRequest);
    g_requests.clear();
    const unsigned char released = 0, pressed = 0x01;
    OnSwitchInput(&released);
    g_SwitchClickAction = ClickActionMiddle;
    OnSwitchInput(&pressed);
    g_SwitchClickAction = ClickActionDrag;  // changed while held: no new request
    OnSwitchInput(&pressed);
    OnSwitchInput(&released);
    OnSwitchInput(&pressed);
    EXPECT_EQ(g_requests, (std::vector<int>{ClickActionMiddle, ClickActionDrag}));
    // Cleans up by hand since this test has no fixture: no poster, no action, and a released byte
    // so the held bit 0 does not count as pressed in the next test.
    SetClickRequestPoster(nullptr);
    g_SwitchClickAction = ClickActionNone;
    OnSwitchInput(&released);
}

// ---------------------------------------------------------------------------
// A simulated IO-Warrior library with a real polling thread.

struct SimDevice {
    uint16_t productId;
    uint32_t port0;  // pin levels
};

// Simulated IO-Warrior library: OpenAllDevices snapshots the device list, handles are encoded
// device numbers, and StartPollingThread runs the box's PollSwitches on a real std::thread, so the
// stop and close order is exercised across threads.
class FakeSwitchPlatform : public SwitchBoxPlatform {
public:
    // Set by the test before a search.
    std::vector<SimDevice> devices;
    // Returned by CountHidInterfaces; changing it between calls simulates a box plugged in or
    // pulled out.
    unsigned hidCount = 0;
    // Makes StartPollingThread report failure without starting a thread.
    bool threadFails = false;

    // Set by the test at any time.
    std::atomic<uint32_t> port1{0xFF};
    // While set, every ReadPins on an open device fails.
    std::atomic<bool> readsFail{false};

    // Counted.
    std::atomic<int> reads{0};
    // Reads made while the library's devices were closed; a polling thread that outlives a close
    // raises this above 0.
    std::atomic<int> readsOfClosed{0};
    // Milliseconds passed to StartReopenTimer, in call order.
    std::vector<unsigned> timers;
    // Each report written, with the interface number prepended as the first byte.
    std::vector<std::vector<uint8_t>> writes;
    std::vector<IowHandle> writtenTo;
    int opens = 0;
    int closes = 0;

    // Device n, counting from 1, gets the handle value 0x1000 + n, so device 2 is 0x1002;
    // HandleOf(1) also serves as the all-devices handle.
    static IowHandle HandleOf(unsigned n) { return reinterpret_cast<IowHandle>(static_cast<uintptr_t>(0x1000 + n)); }

    // With no device the open fails with a null handle and nothing is counted; otherwise the list
    // is copied so later edits by the test do not reach the polling thread.
    IowHandle OpenAllDevices() override {
        if (devices.empty()) return nullptr;
        ++opens;
        m_open.store(true);
        m_opened = devices;
        return HandleOf(1);
    }
    // exchange makes closing an already closed library uncounted, so opens equals closes only if
    // each open was closed once.
    void CloseDevice(IowHandle) override {
        // Closing any handle closes the library's devices.
        if (m_open.exchange(false)) ++closes;
    }
    unsigned DeviceCount() override { return static_cast<unsigned>(m_opened.size()); }
    // Out-of-range numbers, including 0, give a null handle.
    IowHandle DeviceHandle(unsigned n) override { return n >= 1 && n <= m_opened.size() ? HandleOf(n) : nullptr; }
    uint16_t ProductId(IowHandle device) override { return m_opened.at(Index(device)).productId; }
    // Order: count the read, refuse if closed, then refuse if failing. Port 0 gives the low byte
    // and port 1 the next; port0 0xF8 with port1 0xD7 reads as 0xD7F8.
    bool ReadPins(IowHandle device, uint32_t* value) override {
        ++reads;
        if (!m_open.load()) {
            ++readsOfClosed;
            return false;
        }
        if (readsFail.load()) return false;
        *value = (m_opened.at(Index(device)).port0 & 0xFF) | ((port1.load() & 0xFF) << 8);
        return true;
    }
    void WriteReport(IowHandle device, unsigned interfaceNo, const uint8_t* report, unsigned length) override {
        writtenTo.push_back(device);
        std::vector<uint8_t> bytes(report, report + length);
        bytes.insert(bytes.begin(), static_cast<uint8_t>(interfaceNo));
        writes.push_back(bytes);
    }
    unsigned CountHidInterfaces() override { return hidCount; }
    void StartReopenTimer(unsigned ms) override { timers.push_back(ms); }
    // The thread reads m_box when it runs, so Attach must have been called before the first
    // search.
    bool StartPollingThread() override {
        if (threadFails) return false;
        m_thread = std::thread([this] { m_box->PollSwitches(); });
        return true;
    }
    // Joining only when joinable lets the box ask for a join with no thread started or more than
    // once.
    void JoinPollingThread() override {
        if (m_thread.joinable()) m_thread.join();
    }
    // The polling period shortened; the order of events stays the same.
    void Sleep(unsigned ms) override {
        // Only the polling period counts as a pass; every other wait also sleeps 1 ms but is not
        // counted.
        if (ms == switchbox::kPollPeriodMs) ++passes;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // Passes of the polling thread (each ends with its 20 ms pause).
    std::atomic<int> passes{0};

    // The fixture calls this in SetUp, before any search can start a thread.
    void Attach(SwitchBox* box) { m_box = box; }

private:
    // Inverse of HandleOf: handle 0x1001 gives index 0; at() then bounds-checks against the
    // snapshot.
    static size_t Index(IowHandle device) { return reinterpret_cast<uintptr_t>(device) - 0x1001; }

    // Atomic because the test thread closes while the polling thread reads.
    std::atomic<bool> m_open{false};
    // The devices as they were at the last open, which the polling thread reads.
    std::vector<SimDevice> m_opened;
    // Joined only in JoinPollingThread; a std::thread destroyed while still joinable calls
    // std::terminate.
    std::thread m_thread;
    SwitchBox* m_box = nullptr;
};

// The search cases also give 0xF9 as bits 6 and 0xF0 as bits 15, consistent with the low four pins
// read inverted: 0xF8 has low nibble 1000, inverted 0111, which is 7.
constexpr uint32_t kBoxPort0 = 0xF8;  // identification bits 7
constexpr uint16_t kBoxProduct = 0x1501;

// Polls done up to 10000 times at 1 ms, about ten seconds, then checks once more so a condition
// met during the last sleep is still seen.
bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 10000; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

class SwitchBoxTest : public ::testing::Test {
protected:
    // Attach comes first so no thread can start without a box. g_bStartupPending is cleared
    // because no pins are read while it is set, and m_pfnInput routes polled bytes through the
    // real edge handler.
    void SetUp() override {
        m_platform.Attach(&m_box);
        g_Settings.SetDefaults();
        g_bStartupPending = false;
        g_bCompanionVariant = false;
        g_OnlySwitchBox = false;
        g_SwitchInput = 0;
        m_box.m_pfnInput = &OnSwitchInput;
        SetClickRequestPoster(&Record);
        // The lock guards s_requests, which the polling thread appends to through Record.
        std::lock_guard<std::mutex> lock(s_mutex);
        s_requests.clear();
    }
    void TearDown() override {
        m_box.CloseRemainingHandles();
        SetClickRequestPoster(nullptr);
        // Restores the start-up flag to true and the switch globals to released; the zero byte
        // clears the edge handler's memory of pressed bits.
        g_bStartupPending = true;
        g_OnlySwitchBox = false;
        g_SwitchInput = 0;
        const unsigned char released = 0;
        OnSwitchInput(&released);
    }

    // Runs on the polling thread, hence the lock.
    static void Record(int code) {
        std::lock_guard<std::mutex> lock(s_mutex);
        s_requests.push_back(code);
    }
    // Returns a copy taken under the lock, so the caller can compare it while the thread keeps
    // posting.
    static std::vector<int> Requests() {
        std::lock_guard<std::mutex> lock(s_mutex);
        return s_requests;
    }
    // Waits until the polling thread has made n more reads.
    void WaitForReads(int n) {
        // The target is relative to the count now, so reads made before the call do not count.
        const int target = m_platform.reads.load() + n;
        ASSERT_TRUE(WaitFor([&] { return m_platform.reads.load() >= target; })) << "the box is not polled";
    }
    // Waits until the polling thread has made n more passes.
    void WaitForPasses(int n) {
        const int target = m_platform.passes.load() + n;
        ASSERT_TRUE(WaitFor([&] { return m_platform.passes.load() >= target; })) << "no polling thread";
    }

    static std::mutex s_mutex;
    static std::vector<int> s_requests;
    // Declared before m_box, so it is built first and handed to m_box's constructor, and destroyed
    // after it.
    FakeSwitchPlatform m_platform;
    SwitchBox m_box{m_platform};
};

std::mutex SwitchBoxTest::s_mutex;
std::vector<int> SwitchBoxTest::s_requests;

// Which device becomes the switch box.
struct SearchCase {
    const char* name;
    std::vector<SimDevice> devices;
    int boxDevice;  // counting from 1; 0 for none
};

class SwitchBoxSearch : public SwitchBoxTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SwitchBoxSearch, OnlyAnIoWarrior24WithIdentificationBits7IsPolled) {
    const SearchCase& c = GetParam();
    m_platform.devices = c.devices;
    // OpenSwitchDevice returns 1 in every row, whether or not a box is found.
    EXPECT_EQ(m_box.OpenSwitchDevice(), 1);
    if (c.boxDevice == 0) {
        EXPECT_FALSE(m_box.Connected());
        EXPECT_EQ(m_box.m_hSwitchBox, nullptr);
        EXPECT_EQ(m_box.m_hAllDevices, nullptr) << "the devices are closed again";
        // With no box chosen the library is closed again, so each open is matched by a close, no
        // input-configuration report is written, and the poll flags show stopped.
        EXPECT_EQ(m_platform.opens, m_platform.closes);
        EXPECT_TRUE(m_platform.writes.empty());
        EXPECT_FALSE(g_bPollRunning.load());
        EXPECT_TRUE(g_bPollStopped.load());
        return;
    }
    EXPECT_TRUE(m_box.Connected());
    EXPECT_EQ(m_box.m_hSwitchBox, FakeSwitchPlatform::HandleOf(c.boxDevice));
    EXPECT_EQ(m_box.m_nProductId, kBoxProduct);
    EXPECT_EQ(m_box.m_nIdBits, 7);
    // Interface 0, report id 0, both ports all ones: every pin an input.
    ASSERT_EQ(m_platform.writes.size(), 1u);
    EXPECT_EQ(m_platform.writes[0], (std::vector<uint8_t>{0, 0x00, 0xFF, 0xFF}));
    EXPECT_EQ(m_platform.writtenTo[0], m_box.m_hSwitchBox);
    EXPECT_TRUE(g_bPollRunning.load());
    // Three reads show the started thread really polls the chosen handle.
    WaitForReads(3);
}

// The first matching device wins: with two boxes device 1 is chosen, and a box behind another
// model is found as device 2.
INSTANTIATE_TEST_SUITE_P(
    Devices, SwitchBoxSearch,
    ::testing::Values(SearchCase{"NoDevice", {}, 0},
                      SearchCase{"TheBox", {{kBoxProduct, kBoxPort0}}, 1},
                      // Pin 0 high: identification bits 6.
                      SearchCase{"OtherIdentificationBits", {{kBoxProduct, 0xF9}}, 0},
                      // Pin 3 low as well: identification bits 15.
                      SearchCase{"AllIdentificationPinsLow", {{kBoxProduct, 0xF0}}, 0},
                      SearchCase{"OtherProduct", {{0x1500, kBoxPort0}}, 0},
                      SearchCase{"BoxBehindAnotherModel", {{0x1500, kBoxPort0}, {kBoxProduct, kBoxPort0}}, 2},
                      SearchCase{"FirstOfTwoBoxes", {{kBoxProduct, kBoxPort0}, {kBoxProduct, kBoxPort0}}, 1}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return std::string(info.param.name); });

// g_OnlySwitchBox while the box is polled.
struct OnlySwitchBoxCase {
    const char* name;
    int onlySetting;
    bool companion;
    bool expected;
};

class SwitchBoxOnly : public SwitchBoxTest, public ::testing::WithParamInterface<OnlySwitchBoxCase> {};

TEST_P(SwitchBoxOnly, DwellClickingIsOffOnlyWhileTheBoxIsPolledAndTheSettingAsksForIt) {
    const OnlySwitchBoxCase& c = GetParam();
    // Switch-only mode needs the setting, a found and polled box, and not the companion variant.
    g_Settings.bOnlyTorvex = c.onlySetting;
    g_bCompanionVariant = c.companion;
    m_platform.devices = {{kBoxProduct, kBoxPort0}};
    m_box.OpenSwitchDevice();
    EXPECT_EQ(g_OnlySwitchBox, c.expected);
    // The box is gone at the next search.
    m_platform.devices.clear();
    m_box.OpenSwitchDevice();
    EXPECT_FALSE(g_OnlySwitchBox);
    // Reset here because the fixture's TearDown does not restore g_bCompanionVariant.
    g_bCompanionVariant = false;
}

INSTANTIATE_TEST_SUITE_P(Settings, SwitchBoxOnly,
                         ::testing::Values(OnlySwitchBoxCase{"SettingOn", 1, false, true},
                                           OnlySwitchBoxCase{"SettingOff", 0, false, false},
                                           OnlySwitchBoxCase{"CompanionVariant", 1, true, false}),
                         [](const ::testing::TestParamInfo<OnlySwitchBoxCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SwitchBoxTest, PressedSwitchPinsBecomeTheInputByteAndRequestClicks) {
    m_platform.devices = {{kBoxProduct, kBoxPort0}};
    m_box.OpenSwitchDevice();
    // Port 1 is read inverted: ~0x28 pulls bits 5 and 3 low, giving the input byte 0x28, which
    // posts Left then Right, bit 5 first.
    m_platform.port1 = static_cast<uint8_t>(~0x28u);  // bits 5 and 3 pulled low
    ASSERT_TRUE(WaitFor([] { return g_SwitchInput.load() == 0x28; }));
    WaitForReads(5);
    EXPECT_EQ(Requests(), (std::vector<int>{ClickActionLeft, ClickActionRight}));
}

TEST_F(SwitchBoxTest, FailedReadReleasesEverySwitchUntilTheBoxIsOpenedAgain) {
    m_platform.devices = {{kBoxProduct, kBoxPort0}};
    m_box.OpenSwitchDevice();
    m_platform.port1 = static_cast<uint8_t>(~0x40u);  // bit 6 held
    ASSERT_TRUE(WaitFor([] { return g_SwitchInput.load() == 0x40; }));

    m_platform.readsFail = true;
    // A failed read sets the byte to 0 and m_bReadFailed; the thread then stops reading, though it
    // keeps making passes.
    ASSERT_TRUE(WaitFor([] { return g_SwitchInput.load() == 0; })) << "a failed read releases the switches";
    EXPECT_TRUE(m_box.m_bReadFailed.load());
    // The box answers again, but reading has stopped: the byte stays 0.
    m_platform.readsFail = false;
    const int readsAfterFailure = m_platform.reads.load();
    WaitForPasses(10);
    EXPECT_EQ(g_SwitchInput.load(), 0);
    // Allows one read that may already have been under way when the count was taken.
    EXPECT_LE(m_platform.reads.load(), readsAfterFailure + 1) << "no reads after a failed one";

    // A new search clears the failure flag and restarts reading, so the still-held bit 6 reappears
    // as 0x40.
    m_box.OpenSwitchDevice();
    EXPECT_FALSE(m_box.m_bReadFailed.load());
    EXPECT_TRUE(WaitFor([] { return g_SwitchInput.load() == 0x40; })) << "reading again after the new search";
    EXPECT_TRUE(Requests().empty()) << "bit 6 requests nothing";
}

TEST_F(SwitchBoxTest, NothingIsReadWhileStartUpIsPending) {
    g_bStartupPending = true;
    m_platform.devices = {{kBoxProduct, kBoxPort0}};
    m_platform.port1 = static_cast<uint8_t>(~0x20u);
    m_box.OpenSwitchDevice();
    // Reads made during the search itself are excluded; after ten passes with start-up pending the
    // count must not have moved.
    const int readsOfSearch = m_platform.reads.load();
    WaitForPasses(10);
    EXPECT_EQ(m_platform.reads.load(), readsOfSearch);
    EXPECT_TRUE(Requests().empty());
    g_bStartupPending = false;
    // Once start-up is over, the held bit 5 is seen as newly pressed and posts Left.
    ASSERT_TRUE(WaitFor([] { return !SwitchBoxTest::Requests().empty(); }));
    EXPECT_EQ(Requests(), std::vector<int>{ClickActionLeft});
}

TEST_F(SwitchBoxTest, HandlesAreClosedOnlyAfterThePollingThreadHasEnded) {
    m_platform.devices = {{kBoxProduct, kBoxPort0}};
    // Every search and every shut-down stops a running thread first; many
    // rounds give a read in flight many chances to meet a closed handle.
    for (int round = 0; round < 40; ++round) {
        m_box.OpenSwitchDevice();
        ASSERT_TRUE(g_bPollRunning.load());
        if (round % 2 == 0) WaitForReads(1);
        if (round % 4 == 3) m_box.CloseSwitchDevices();
    }
    m_box.CloseSwitchDevices();
    m_box.CloseRemainingHandles();
    EXPECT_TRUE(g_bPollStopped.load());
    EXPECT_FALSE(g_bPollRunning.load());
    // 0 means no read ever met a closed library, so each close came after the thread had stopped.
    EXPECT_EQ(m_platform.readsOfClosed.load(), 0);
    EXPECT_EQ(m_platform.opens, m_platform.closes);
    const int reads = m_platform.reads.load();
    const int passes = m_platform.passes.load();
    // 20 ms spans many shortened polling periods; no new reads or passes means no thread survived
    // the shut-down.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(m_platform.reads.load(), reads) << "no thread reads after the shut-down";
    EXPECT_EQ(m_platform.passes.load(), passes);
}

TEST_F(SwitchBoxTest, NoThreadMeansNoWaitAndNoSwitchOnlyMode) {
    g_Settings.bOnlyTorvex = 1;
    // With the thread start failing, the box is found but not polled, so the flags show stopped
    // and switch-only mode stays off despite the setting.
    m_platform.threadFails = true;
    m_platform.devices = {{kBoxProduct, kBoxPort0}};
    m_box.OpenSwitchDevice();
    EXPECT_FALSE(g_bPollRunning.load());
    EXPECT_TRUE(g_bPollStopped.load());
    EXPECT_FALSE(g_OnlySwitchBox);
    m_box.StopPolling();  // returns at once
    m_box.CloseSwitchDevices();
}

TEST_F(SwitchBoxTest, OnlyAChangedCountOfMatchingInterfacesSearchesAgainAfter1500Ms) {
    // At start the count is 0: a present box makes the first count differ.
    m_platform.devices = {{kBoxProduct, kBoxPort0}};
    m_platform.hidCount = 1;
    // Opening records the count: 0 to 1 starts one 1500 ms reopen timer.
    m_box.OpenSwitchDevice();
    EXPECT_EQ(m_platform.timers, std::vector<unsigned>{1500});
    m_box.CountSwitchDevices();  // another device came: same count
    EXPECT_EQ(m_platform.timers.size(), 1u);
    m_platform.hidCount = 0;  // the box was pulled out
    // 1 to 0 starts a timer; the second call, with 0 again, does not.
    m_box.CountSwitchDevices();
    m_box.CountSwitchDevices();
    m_platform.hidCount = 1;  // and plugged in again
    m_box.CountSwitchDevices();
    // Three timers: the open, the drop to 0 and the return to 1.
    EXPECT_EQ(m_platform.timers, (std::vector<unsigned>{1500, 1500, 1500}));
    EXPECT_EQ(m_box.m_nHidCount, 1u);
}

}  // namespace
