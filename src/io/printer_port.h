// Where the bytes of a print job go. The program hands the port one byte at a
// time, as it would to a parallel port; the port keeps the whole job and
// delivers it in one piece when the job ends, so a destination is opened once
// per job and a failure is known before anything is half-sent.
//
// The destination is named by the environment variable VOLTARIX_PRINTER:
//   a path      the job is appended to that file or device (created if need be);
//   |command    the job is piped to the command (run by the shell, as the
//               user who set the variable meant it to be);
// and without it (or when it is empty) each job is written to a new file in
// the current directory, PRINT001.PCL, PRINT002.PRN, ..., never overwriting
// an existing one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace vtx {

constexpr const char* PRINTER_VARIABLE = "VOLTARIX_PRINTER";
constexpr int PRINT_FILE_NUMBER_MAX = 999;

// Starts a job: forgets any bytes not yet delivered.
void BeginPrintJob();
// Adds one byte to the job.
void PrintByte(uint8_t byte);
// The bytes of the job so far.
size_t PrintJobSize();
// Delivers the job to the destination and empties it. `extension` (".PCL" or
// ".PRN") names the new file when no destination is set. False when the
// destination could not be opened or a write or the close failed; the caller
// beeps. The job is never left half-delivered silently: every write and the
// close are checked.
bool DeliverPrintJob(const char* extension);
// The file or command the last DeliverPrintJob used (for messages and tests).
const std::string& LastPrintDestination();
// The same as the user knows it: a command ("|lpr -P office") by itself.
std::string PrintDestinationName();
// Jobs delivered whole since the start: grows with each one, so that the
// shell can tell where the last one went.
uint32_t PrintJobsDelivered();

void ResetPrinterPort();

}  // namespace vtx
