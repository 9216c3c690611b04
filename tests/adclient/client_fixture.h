#pragma once
// What the advertising client's tests share: a fake connection, a fixture
// that runs the client on the virtual clock with its HTML log open in a
// temporary folder, and test jobs.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <thread>
#include <sstream>
#include <string>
#include <vector>

#include "adclient/adclient.h"
#include "adclient/connection.h"
#include "adclient/htmllog.h"
#include "adclient/job.h"
#include "adclient/winsockconnection.h"
#include "os/win32/clock.h"
#include "support/temp_folder.h"

// A connection that connects at once and never carries data; it records
// where it was asked to connect.
class FakeConnection : public CNetConnection {
public:
    static inline std::vector<std::string> hosts;
    static inline int live = 0;

    FakeConnection() { ++live; }
    ~FakeConnection() override { --live; }
    void Destroy() override { delete this; }
    void Connect(const char* host, u16 port) override {
        hosts.push_back(std::string(host ? host : "") + ":" + std::to_string(port));
        flags = ADC_CONN_CONNECTED;
    }
    void Disconnect() override { flags = 0; }
    u32 GetAddress() override { return 0x0100007F; }
    const char* FormatAddress() override { return "127.0.0.1"; }
    void Send(const u8*, u32) override {}
    u32 Receive(u8*, u32) override { return 0; }
    void Pump() override {}

    static CNetConnection* Make() { return new FakeConnection; }
};

// The Winsock connection with port 80 swapped for the test server's port, so
// that requests look as they do in the game.
class PortSwapConnection : public CWinsockConnection {
public:
    static inline u16 serverPort = 0;
    void Connect(const char* host, u16 port) override {
        CWinsockConnection::Connect(host, port == 80 ? serverPort : port);
    }
    static CNetConnection* Make() { return new PortSwapConnection; }
};

// Calls pump until done() holds, yielding between pumps; false when the wait
// runs out. The loopback server answers in milliseconds, so a wait that runs
// out means an exchange has hung. The first wait of the program to run out
// has a minute, room for a busy machine; every later one has five seconds,
// so that a broken exchange fails each test that meets it at once instead of
// holding the run for minutes a test.
inline bool PumpUntil(const std::function<bool()>& done, const std::function<void()>& pump) {
    static bool ranOut = false;
    const auto bound = ranOut ? std::chrono::seconds(5) : std::chrono::seconds(60);
    const auto start = std::chrono::steady_clock::now();
    while (!done()) {
        if (std::chrono::steady_clock::now() - start > bound) {
            ranOut = true;
            return false;
        }
        pump();
        std::this_thread::yield();
    }
    return true;
}

class ClientTest : public ::testing::Test, protected TempFolder {
protected:
    void SetUp() override {
        ASSERT_TRUE(EnterTempFolder("adclient"));
        Os_ClockSetFixedStep(0.016);
        FakeConnection::hosts.clear();
        Adc_SetConnectionFactory(FakeConnection::Make);
        ASSERT_EQ(AdLog_Open("client", 0), 0u);
    }
    void TearDown() override {
        ADC_Shutdown();
        Jobs_DestroyAll();
        AdLog_Close();
        AdLog_EnableAllLevels();
        Adc_SetConnectionFactory(nullptr);
        EXPECT_EQ(FakeConnection::live, 0);
        Os_ClockReadEnvironment();
        LeaveTempFolder();
    }

    // Everything logged so far (shut-down closes the log; the file stays).
    std::string LogText() const {
        std::ifstream file(root_ / "client.html", std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    bool Logged(const std::string& message) const { return LogText().find(message) != std::string::npos; }

    u32 Initialise(u32 startFlags = 0) {
        static const u8 key[ADC_KEY_PACKET_SIZE] = {};
        ADC_InitParams params{"TEST-SKU", key, startFlags, 0, 0};
        return ADC_Initialise(&params);
    }

    static void AdvanceSeconds(f64 seconds) {
        Os_ClockAdvanceSleep(static_cast<u64>(seconds * 1e9));
    }
};
