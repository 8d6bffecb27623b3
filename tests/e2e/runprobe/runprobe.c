/* The program that [Run] and [UninstallRun] start in the Wine tests:
 *   runprobe.exe CODE MARKS TEXT [CHECK]
 * appends TEXT to the file MARKS (with " present" or " absent" after it when CHECK names a file
 * that does or does not exist at that moment), then exits with CODE. */
#include <stdio.h>
#include <stdlib.h>
#include <wchar.h>
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) return 100;
  FILE* marks = _wfopen(argv[2], L"ab");
  if (!marks) return 101;
  fprintf(marks, "%ls", argv[3]);
  if (argc > 4) fprintf(marks, GetFileAttributesW(argv[4]) == INVALID_FILE_ATTRIBUTES ? " absent" : " present");
  fprintf(marks, "\r\n");
  fclose(marks);
  return (int)wcstoul(argv[1], NULL, 10);
}
