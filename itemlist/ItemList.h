// Item lists: the grade table and the engine that turns an item data file into the list of
// the names of every item of one grade (or of several grades in one pass). The front ends
// include this header alone; it holds what they use: the grades, the lists and list files,
// the item data files and the scan of a stream, errors, paths and names as the system
// has them, work on several threads, and the encoding of data saved as wide text.
//
// The engine's units, each row using only the rows below it (the headers in private/ are
// the engine's own):
//   MakeItemList   the one way from item data to lists (ReadItemLists, for a file and for
//                  standard input), and the list file of a grade
//   ParallelScan   a file cut into ranges of whole lines, one thread each
//   Scan           one stream, whole lines in its LineBuffer, with LongLine for a line
//                  longer than the buffer, Matcher for the keys, LineName for a line's
//                  name and Kernels.h for the vector loops
//   ListFile       writing a list file so that nothing is lost
//   InputFile, OutputFile, SpillFile
//                  the system's files: reading item data at offsets, replacing list
//                  files, putting a long name aside; each in a _posix.cpp and a _win.cpp
//   NameList, WideText, GradeTable, RunEach, Workers, Sources, Unique
//                  list storage, the encoding the start of the data shows, the grades,
//                  work on several threads and the threads it runs on (Workers_posix.cpp,
//                  Workers_win.cpp), where bytes come from, owners of what the system
//                  hands out
//   Errors, System what goes wrong, and the words of failures that read alike
//                  everywhere; the system's words for errors, names as text, cores and
//                  memory (System_posix.cpp, System_win.cpp)
//   Texts          the words the user reads, in the user's language (po/)
#pragma once

#include "Errors.h"
#include "GradeTable.h"
#include "InputFile.h"
#include "ListFile.h"
#include "MakeItemList.h"
#include "NameList.h"
#include "RunEach.h"
#include "Scan.h"
#include "Sources.h"
#include "System.h"
#include "Texts.h"
#include "WideText.h"
