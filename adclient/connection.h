#pragma once
// A non-blocking TCP connection, driven by its pump. The client makes its
// connections through a replaceable factory; the default one is the Winsock
// connection.
#include "adclient/alloc.h"
#include "base/types.h"

// Connection flags: the low byte holds these bits, bits 8..15 the last
// error code.
enum : u32 {
    ADC_CONN_BUSY = 0x1,
    ADC_CONN_CONNECTED = 0x2,
    ADC_CONN_DATA_WAITING = 0x4,
    ADC_CONN_SEND_PENDING = 0x8,
};

// Error codes of a connection.
enum : u32 {
    ADC_CONN_ERROR_NONE = 0,
    ADC_CONN_ERROR_BUSY = 2,           // connect while busy or connected
    ADC_CONN_ERROR_NOT_CONNECTED = 3,
    ADC_CONN_ERROR_SEND_PENDING = 4,
    ADC_CONN_ERROR_RESOLVE = 5,
    ADC_CONN_ERROR_CONNECT = 6,
};

class CNetConnection : public AdcHeapObject {
public:
    // Disconnects when needed and deletes the connection.
    virtual void Destroy() = 0;
    // Connects to host (null: the address resolved last time) on port.
    virtual void Connect(const char* host, u16 port) = 0;
    virtual void Disconnect() = 0;
    // The resolved address in network order, and as dotted decimal text.
    // The client connects again through the address it keeps and shows it
    // nowhere: only tests ask for it.
    virtual u32 GetAddress() = 0;
    virtual const char* FormatAddress() = 0;
    // Sends length bytes; data must stay valid until the send is done.
    virtual void Send(const u8* data, u32 length) = 0;
    // Copies up to size waiting bytes; the count copied.
    virtual u32 Receive(u8* buffer, u32 size) = 0;
    virtual void Pump() = 0;
    virtual ~CNetConnection() = default;

    u32 Flags() const { return flags; }
    u32 Error() const { return (flags >> 8) & 0xFF; }

protected:
    void SetError(u32 code) { flags = (flags & ~0xFF00u) | (code << 8); }
    u32 flags = 0;
};

using AdcConnectionFactory = CNetConnection* (*)();

// The factory the client uses from its next initialisation on; null restores
// the Winsock connection.
// The game keeps the Winsock connection; tests put a loopback one in.
void Adc_SetConnectionFactory(AdcConnectionFactory factory);
// The Winsock connection (the default factory).
CNetConnection* Adc_CreateWinsockConnection();
