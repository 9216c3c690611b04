#pragma once
// The POSIX calls behind the Winsock layer, kept apart because the host's
// socket headers share Winsock's names. Each returns its result (>= 0) or
// the negated Winsock error code.
#include "base/types.h"

int Posix_TcpSocket();
int Posix_SetNonBlocking(int fd);
// Address and port in network order.
int Posix_Connect(int fd, u32 address, u16 port);
int Posix_Send(int fd, const void* data, int length);
int Posix_Recv(int fd, void* buffer, int length);
int Posix_Close(int fd);
