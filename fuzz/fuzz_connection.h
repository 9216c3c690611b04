#pragma once
// The ad client's fuzz targets hand their jobs the bytes themselves: a
// connection that connects at once and never carries data.
#include "adclient/connection.h"

class SilentConnection : public CNetConnection {
public:
    void Destroy() override { delete this; }
    void Connect(const char*, u16) override { flags = ADC_CONN_CONNECTED; }
    void Disconnect() override { flags = 0; }
    u32 GetAddress() override { return 0x0100007F; }
    const char* FormatAddress() override { return "127.0.0.1"; }
    void Send(const u8*, u32) override {}
    u32 Receive(u8*, u32) override { return 0; }
    void Pump() override {}

    static CNetConnection* Make() { return new SilentConnection; }
};
