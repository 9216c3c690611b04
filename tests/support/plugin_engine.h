/*
 * Brings the engine up before each test and takes it down from the state it has reached. SetUp
 * installs the device, initialises, attaches the plug-ins, then opens and starts through
 * OpenAndStart; Stop goes back down by engine status. Device requests arrive at Accept, which
 * copies out the device and fills the function table with stubs.
 */
#pragma once
// A started rendering engine for plug-in tests: the plug-ins are attached in
// AttachPlugins, between init and open. The device accepts every request
// and draws nothing.
#include <gtest/gtest.h>

#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/error.h"

class PluginEngine : public ::testing::Test {
protected:
    void SetUp() override {
        EngineSetDriver(&PluginEngine::GetDevice, nullptr);
        ASSERT_EQ(EngineInit(nullptr, 0, 0), 1);
        AttachPlugins();
        // An ASSERT inside a helper returns only from that helper; this wrapper makes SetUp end as
        // well.
        ASSERT_NO_FATAL_FAILURE(OpenAndStart());
    }
    void TearDown() override {
        Stop();
        ErrorRecord error;
        ErrorGet(&error);
        EngineSetDriver(nullptr, nullptr);
    }

    virtual void AttachPlugins() {}

    void OpenAndStart() {
        static int window;
        const EngineOpenParams params{&window};
        ASSERT_EQ(EngineOpen(&params), 1);
        ASSERT_EQ(EngineStart(), 1);
    }
    void Stop() {
        // The status is read afresh before each step, so one call can take a started engine
        // through all three, while one still at initialised is only terminated.
        if (engineInstance->engineStatus == EngineStateStarted) EngineStop();
        if (engineInstance->engineStatus == EngineStateOpened) EngineClose();
        if (engineInstance->engineStatus == EngineStateInitialised) EngineTerm();
    }

private:
    static i32 Accept(i32 request, void* out, void*, i32 integer) {
        if (request == DeviceRequestRegister) *static_cast<Device*>(out) = *GetDevice();
        if (request == DeviceRequestStandardFunctions) {
            auto* table = static_cast<DeviceStandardFunctions*>(out);
            for (i32 i = 0; i < integer; ++i) table->function[i] = [](void*, void*, i32) -> i32 { return 1; };
        }
        return 1;
    }
    static Device* GetDevice() {
        static Device device{};
        device.gammaCorrection = 1.0f;
        device.zBufferFar = 1.0f;
        device.system = Accept;
        return &device;
    }
};
