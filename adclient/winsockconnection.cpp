/*
 * Runs a TCP connection as a small state machine that moves on when Pump is called. Connect,
 * Disconnect and Send record a request in the state and flags and pump once; the owner's later
 * pumps finish the work. A connect goes from the request through the name lookup to the connecting
 * state, then back to idle with the connected flag set. While connected, each pump fills an empty
 * receive buffer, continues a pending send and checks the idle deadline.
 */
#include "adclient/winsockconnection.h"

#include <cstdio>
#include <cstring>

#include "adclient/clientclock.h"
#include "base/format.h"
#include "os/winsock/winsock.h"

namespace {

// These errors mean the connect is still under way. Repeating connect on such a socket can report
// WSAEALREADY or WSAEINVAL.
bool MeansWait(int error) {
    return error == WSAEINVAL || error == WSAEWOULDBLOCK || error == WSAEINPROGRESS || error == WSAEALREADY;
}

}  // namespace

CNetConnection* Adc_CreateWinsockConnection() { return new CWinsockConnection; }

CWinsockConnection::~CWinsockConnection() {
    // The socket has to be closed before WSACleanup, which is called only to match a successful
    // WSAStartup.
    CloseSocket();
    Resolver_Finish(resolver_);
    if (winsockStarted_) WSACleanup();
}

// The object deletes itself, so it must come from new and the caller's pointer is dead afterwards.
void CWinsockConnection::Destroy() {
    // The documented rule pumps until the connection is no longer
    // connected; here at most four pumps, because the disconnect's own pump
    // closes the socket and a connection that never let go would hang the
    // client's shut-down.
    if (flags & ADC_CONN_CONNECTED) {
        Disconnect();
        for (int i = 0; i < 4 && (flags & ADC_CONN_CONNECTED); ++i) Pump();
    }
    // A connect under way is dropped with its socket and its lookup.
    delete this;
}

// A null host reuses the address already held in address_ and skips the lookup. The first pump
// runs in here, so a failure may already be set on return.
void CWinsockConnection::Connect(const char* host, u16 port) {
    if (flags & (ADC_CONN_CONNECTED | ADC_CONN_BUSY)) {
        SetError(ADC_CONN_ERROR_BUSY);
        return;
    }
    if (host) {
        Fmt_Copy(host_, host);
        useResolvedAddress_ = false;
    } else {
        useResolvedAddress_ = true;
    }
    port_ = htons(port);
    state_ = ADC_CONN_CONNECT_REQUESTED;
    flags |= ADC_CONN_BUSY;
    SetError(ADC_CONN_ERROR_NONE);
    Pump();
}

void CWinsockConnection::Disconnect() {
    SetError(ADC_CONN_ERROR_NONE);
    // A busy connection returns without an error and its operation goes on.
    if (flags & ADC_CONN_BUSY) return;
    if (!(flags & ADC_CONN_CONNECTED)) {
        SetError(ADC_CONN_ERROR_NOT_CONNECTED);
        return;
    }
    state_ = ADC_CONN_CLOSE_REQUESTED;
    flags |= ADC_CONN_BUSY;
    Pump();
}

const char* CWinsockConnection::FormatAddress() {
    const u8* bytes = reinterpret_cast<const u8*>(&address_);
    std::snprintf(formatted_, sizeof formatted_, "%d.%d.%d.%d", bytes[0], bytes[1], bytes[2], bytes[3]);
    return formatted_;
}

void CWinsockConnection::Send(const u8* data, u32 length) {
    if (!(flags & ADC_CONN_CONNECTED) || (flags & ADC_CONN_BUSY)) {
        SetError(ADC_CONN_ERROR_NOT_CONNECTED);
        return;
    }
    if (flags & ADC_CONN_SEND_PENDING) {
        SetError(ADC_CONN_ERROR_SEND_PENDING);
        return;
    }
    // The data is not copied: the caller must keep it alive and unchanged until
    // ADC_CONN_SEND_PENDING is cleared.
    sendData_ = data;
    sentCount_ = 0;
    sendLength_ = length;
    flags |= ADC_CONN_SEND_PENDING;
    Pump();
}

u32 CWinsockConnection::Receive(u8* buffer, u32 size) {
    if (!(flags & ADC_CONN_CONNECTED)) {
        SetError(ADC_CONN_ERROR_NOT_CONNECTED);
        return 0;
    }
    if ((flags & ADC_CONN_BUSY) || !(flags & ADC_CONN_DATA_WAITING)) return 0;
    const u32 waiting = receivedLength_ - readPosition_;
    const u32 count = waiting < size ? waiting : size;
    std::memcpy(buffer, received_ + readPosition_, count);
    readPosition_ += count;
    // The waiting flag falls only when the buffer is drained. With 100 bytes waiting and a size of
    // 60, the first call returns 60 and the second 40, and then the next pump may receive again.
    if (readPosition_ == receivedLength_) {
        readPosition_ = receivedLength_ = 0;
        flags &= ~ADC_CONN_DATA_WAITING;
    }
    return count;
}

void CWinsockConnection::Pump() {
    switch (state_) {
    case ADC_CONN_CONNECT_REQUESTED: PumpConnectRequested(); break;
    case ADC_CONN_CONNECTING: PumpConnecting(); break;
    case ADC_CONN_CLOSE_REQUESTED:
        CloseSocket();
        state_ = ADC_CONN_IDLE;
        // Clearing the whole word also ends a pending send and gives up unread data.
        flags = 0;
        break;
    default:
        if (flags & ADC_CONN_CONNECTED) PumpConnected();
        break;
    }
}

void CWinsockConnection::FailConnect(u32 error) {
    CloseSocket();
    flags &= ~0xFFu;
    SetError(error);
    // Back in idle, later pumps do not retry the connect.
    state_ = ADC_CONN_IDLE;
}

// Runs again on every pump while the lookup is under way; winsockStarted_ and resolver_ keep the
// finished steps from being repeated.
void CWinsockConnection::PumpConnectRequested() {
    if (!winsockStarted_) {
        WSADATA data;
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return FailConnect(ADC_CONN_ERROR_CONNECT);
        winsockStarted_ = true;
    }
    if (!useResolvedAddress_ && !HostCache_Find(host_, &address_)) {
        if (!resolver_) {
            resolver_ = Resolver_Start(host_);
            if (!resolver_) return FailConnect(ADC_CONN_ERROR_RESOLVE);
        }
        u32 resolved;
        const i32 status = Resolver_Poll(resolver_, &resolved);
        // The state is left unchanged, so the next pump polls the same lookup.
        if (status == ADC_RESOLVE_RUNNING) return;
        Resolver_Finish(resolver_);
        resolver_ = nullptr;
        if (status == ADC_RESOLVE_FAILED) return FailConnect(ADC_CONN_ERROR_RESOLVE);
        address_ = resolved;
        HostCache_Store(host_, address_);
    }
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = port_;
    target.sin_addr.s_addr = address_;
    CloseSocket();
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return FailConnect(ADC_CONN_ERROR_CONNECT);
    // Stored before the next calls so that FailConnect closes the socket when one of them fails.
    socket_ = s;
    // Set before connect, which would otherwise block the caller until the connection is made or
    // refused.
    ULONG nonBlocking = 1;
    if (ioctlsocket(s, static_cast<long>(FIONBIO), &nonBlocking) != 0) return FailConnect(ADC_CONN_ERROR_CONNECT);
    if (connect(s, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0) return OnConnected();
    const int error = WSAGetLastError();
    if (MeansWait(error) || error == WSAEISCONN) state_ = ADC_CONN_CONNECTING;
    else FailConnect(ADC_CONN_ERROR_CONNECT);
}

void CWinsockConnection::PumpConnecting() {
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = port_;
    target.sin_addr.s_addr = address_;
    // Progress is polled by calling connect again on the same socket; 0 or WSAEISCONN means it is
    // up, a waiting error leaves it for the next pump.
    if (connect(socket_, reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0) return OnConnected();
    const int error = WSAGetLastError();
    if (error == WSAEISCONN) return OnConnected();
    if (!MeansWait(error)) FailConnect(ADC_CONN_ERROR_CONNECT);
}

void CWinsockConnection::OnConnected() {
    SetError(ADC_CONN_ERROR_NONE);
    flags = (flags & ~ADC_CONN_BUSY) | ADC_CONN_CONNECTED;
    state_ = ADC_CONN_IDLE;
    readPosition_ = receivedLength_ = 0;
    idleDeadline_ = Adc_ClockSeconds() + ADC_IDLE_TIMEOUT;
}

void CWinsockConnection::PumpConnected() {
    // Receiving waits until the reader has emptied the buffer, so unread bytes are not
    // overwritten.
    if (!(flags & ADC_CONN_DATA_WAITING)) {
        const int count = recv(socket_, reinterpret_cast<char*>(received_), sizeof received_, 0);
        if (count > 0) {
            flags |= ADC_CONN_DATA_WAITING;
            readPosition_ = 0;
            receivedLength_ = static_cast<u32>(count);
            idleDeadline_ = Adc_ClockSeconds() + ADC_IDLE_TIMEOUT;
        }
    }
    if (flags & ADC_CONN_SEND_PENDING) {
        const int sent = send(socket_, reinterpret_cast<const char*>(sendData_ + sentCount_),
                              static_cast<int>(sendLength_ - sentCount_), 0);
        if (sent != SOCKET_ERROR) {
            // The socket may take part of the data. Of 5000 bytes with 2000 accepted, the next
            // pump sends the remaining 3000 from offset 2000.
            sentCount_ += static_cast<u32>(sent);
            idleDeadline_ = Adc_ClockSeconds() + ADC_IDLE_TIMEOUT;
        }
        if (sentCount_ >= sendLength_) flags &= ~ADC_CONN_SEND_PENDING;
    }
    // Each received or sent block moves the deadline: with the last traffic at 100 s, the first
    // pump past 110 s closes the connection. Disconnect pumps itself, so the socket is closed
    // within this call.
    if (Adc_ClockSeconds() > idleDeadline_) Disconnect();
}

void CWinsockConnection::CloseSocket() {
    // The all-ones value marks that there is no socket, so a repeated call does nothing.
    if (socket_ != ~0ull) closesocket(socket_);
    socket_ = ~0ull;
}
