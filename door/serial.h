// The caller's line as the door sees it: a receive ring of 1024 bytes,
// XON/XOFF taken out of the stream, bytes sent through a buffer that is
// flushed before every wait, and the carrier.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "door/charset.h"
#include "door/rlogin.h"
#include "platform/unique_fd.h"

void ComOpen(int16_t port);
void ComClose();
// Sets a device's speed to what a UART's divisor of 115200 makes of it
// (standard input and output and a socket have none). The framing is
// always 8 data bits, no parity, 1 stop bit, set when the line opens.
void ComSetSpeed(int32_t speed);
bool ComCharReady();
// The next received byte, or FFFFh when none is waiting.
uint16_t ComReadChar();
bool ComCarrier();
void ComSendChar(uint8_t c);
void ComSendString(std::string_view text);
// For a UTF-8 caller, where the translation stands, or nullptr for any
// other line (or none open): a writer that translates the bytes itself
// (the local screen's pass) appends them to ComUtf8Batch, sets the state
// to where it left the sequence, and calls ComBatchGrown.
Utf8OutputState* ComUtf8State();
std::string& ComUtf8Batch();
// Sends the batch once it has grown to its size.
void ComBatchGrown();
// Hands the bytes sent so far to the operating system.
void ComFlush();

// Where the line is: standard input and output, or a device other than
// /dev/ttyS{port-1}. Chosen before ComOpen.
void ComUseStdio();
void ComUseDevice(const std::string& path);
bool ComUsesStdio();
// Or a descriptor handed down by the BBS: a socket spoken as telnet, or a
// terminal device set up as a serial port is.
void ComUseHandle(int fd, bool telnetSocket);
bool ComUsesHandle();
// Or a TCP connection the door made (--connect): raw bytes, or telnet.
// It is closed with the line; its loss is told on standard error, naming
// the peer.
void ComUseConnection(platform::UniqueFd fd, bool telnet, const std::string& peer);
// The line (a handle, usually standard input) speaks RLogin: its logon
// strings and window-size messages never reach the ring.
void ComUseRLogin();
// Where the RLogin logon stands.
const RLoginDecoder& ComRLoginState();
// The device ComOpen opens for a port (1..4).
std::string ComDeviceName(int16_t port);
bool ComIsOpen();
// The window size the caller's client last sent (an RLogin window-size
// message, or telnet's NAWS), in columns and rows; false when none has come.
bool ComScreenSize(int& width, int& height);
// The caller's character set (code page 437 until told otherwise); what
// was sent before the change goes out as it was.
void ComUseCharset(LineCharset charset);

// While the caller's XOFF holds output, the hold asks the watch at its
// start (holdStarts) and after every wake how many milliseconds it may wait
// before it asks again. The watch ends the program when a limit is reached
// or the caller has gone, if mayEnd; otherwise (the program already ends)
// it returns 0 for a limit reached, and the held output is dropped.
using ComHoldWatch = int (*)(bool holdStarts, bool mayEnd);
void ComSetHoldWatch(ComHoldWatch watch);
