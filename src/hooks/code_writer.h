#pragma once
// Writes bytes into code that other threads of the process may be running
// through, so that each of them sees the old bytes or the new ones and never
// a mix: every other thread is suspended while the bytes go in, and the write
// waits while one of them stands inside the range. A thread about to run the
// range's first byte counts as outside: it resumes on the new code from its
// start. The range must already be writable.

// False, with nothing written, when some thread stood inside the range at
// every try (half a second of tries, and at least three).
bool WriteCodeWithThreadsStopped(void* address, const void* bytes, unsigned size);
