// The caller's line at the operating system's level: a tty device, the
// program's standard input and output, or a socket or terminal descriptor
// that the BBS handed down. Bytes are read without blocking and written in
// batches; the carrier is the other side still being there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/unique_fd.h"

namespace platform {

// Opens standard input and output as the line. When standard input is a
// terminal it is put in raw mode (restored by LineClose and on every way
// out).
bool LineOpenStdio();
// Opens a tty device in raw 8N1 at the given speed, hardware flow control
// on, HUPCL off. Returns a DOS error code (0 when open).
int LineOpenDevice(const std::string& path, long speed);
// What a descriptor number the BBS names (in DOOR32.SYS) is in this process:
// nothing open (or no descriptor number at all), a socket, a terminal
// device, or something else (a pipe, a file).
enum class HandleKind { kNotOpen, kSocket, kTerminal, kOther };
HandleKind InheritedHandleKind(int64_t handle);
// True when the descriptor is the same open terminal or socket as standard
// input or output, so that it cannot also be the local console.
bool HandleIsStdio(int64_t handle);
// Opens an inherited socket as the line. Its flags stay as the BBS set them
// (reads and writes do not block by their own flags), and it is never shut
// down or closed: the connection belongs to the BBS.
bool LineOpenSocket(int fd);
// Opens a socket the door connected itself as the line: it is the door's,
// and closed by LineClose.
bool LineOpenOwnedSocket(UniqueFd fd);
// Sends one byte as TCP urgent data (RLogin's requests to the client).
bool LineSendUrgent(uint8_t byte);
// A standard error that is the very socket of standard input (inetd hands
// one socket over as all three) is put on /dev/null: the peer must get no
// byte the door did not mean for it. True when it was.
bool DetachStandardErrorFromSocket();
// Opens an inherited terminal device as the line, set up as LineOpenDevice
// sets up its device. The descriptor stays open for the BBS.
int LineOpenTerminal(int fd, long speed);
// Sets the speed of an open device exactly, also one that is no standard
// termios speed (nothing on stdio). A device that refuses the speed gets
// the nearest standard one, and a warning goes to standard error.
void LineSetSpeed(long speed);
bool LineIsOpen();
// Releases the line without dropping the caller: a device's RTS goes down,
// DTR stays up.
void LineClose();
// Puts a standard input that LineOpenStdio made raw back as it was; safe in
// a signal handler (the program's end and a fatal signal call it).
void LineRestoreMode();

// Reads what has arrived, without blocking. Returns the number of bytes,
// 0 when none is waiting, -1 when the other side has gone.
int LineRead(uint8_t* buffer, size_t size);
// Writes what the line takes now, without blocking. Returns how many bytes
// it took: fewer than count (maybe 0) when the line takes no more for now
// (the caller reads nothing, flow control holds the device); -1 when the
// caller has gone.
long LineWrite(const uint8_t* bytes, size_t count);
// The carrier: DCD on a device that reports modem lines, the other side
// still open otherwise.
bool LineCarrier();
// True when the line has no speed of its own (a socket, a pipe, a
// pseudo-terminal): what the door writes the machine takes as fast as it
// is made, so output may go in larger batches without delaying the
// caller's XOFF. A tty device with modem lines is a real line.
bool LineIsVirtual();
// The descriptor to wait on, or -1.
int LineInputFd();
// The descriptor to wait on while the line takes no more output, or -1.
int LineOutputFd();

}  // namespace platform
