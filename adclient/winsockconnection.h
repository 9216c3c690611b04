#pragma once
// The Winsock connection: a non-blocking TCP socket driven by its pump, with
// its host name resolved on a thread of its own.
#include "adclient/connection.h"
#include "adclient/resolver.h"

// Connection states.
enum : u32 {
    ADC_CONN_IDLE = 0,
    ADC_CONN_CONNECT_REQUESTED = 10,
    ADC_CONN_CONNECTING = 11,
    ADC_CONN_CLOSE_REQUESTED = 20,
};

constexpr u32 ADC_RECEIVE_CAPACITY = 12288;
// Seconds without traffic after which a connection closes.
constexpr f64 ADC_IDLE_TIMEOUT = 10.0;

class CWinsockConnection : public CNetConnection {
public:
    ~CWinsockConnection() override;
    void Destroy() override;
    void Connect(const char* host, u16 port) override;
    void Disconnect() override;
    u32 GetAddress() override { return address_; }
    const char* FormatAddress() override;
    void Send(const u8* data, u32 length) override;
    u32 Receive(u8* buffer, u32 size) override;
    void Pump() override;

private:
    void PumpConnectRequested();
    void PumpConnecting();
    void PumpConnected();
    void OnConnected();
    void FailConnect(u32 error);
    void CloseSocket();

    u32 state_ = ADC_CONN_IDLE;
    bool winsockStarted_ = false;
    u32 address_ = ADC_ADDRESS_NONE;
    bool useResolvedAddress_ = false;
    u16 port_ = 0;  // network order
    char host_[512] = "";
    u8 received_[ADC_RECEIVE_CAPACITY];
    u32 readPosition_ = 0;
    u32 receivedLength_ = 0;
    const u8* sendData_ = nullptr;
    u32 sentCount_ = 0;
    u32 sendLength_ = 0;
    f64 idleDeadline_ = 0;
    ResolverContext* resolver_ = nullptr;
    u64 socket_ = ~0ull;
    char formatted_[16] = "";
};
