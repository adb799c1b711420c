#pragma once

// Where a start spends its time, for the start-up benchmark: with
// LUMIDOR_START_TRACE_FILE set to a file name, each step of the start-up
// is stamped with the milliseconds since the process was created, and the
// stamps are appended to that file once the frame is on screen. Without
// the variable nothing is measured or written. Never set in normal use.
void StartTraceBegin();
void StartTraceMark(const wchar_t* step);
void StartTraceFinish();
