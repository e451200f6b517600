// The problems compiled into the program, as record texts (problems/catalogue.txt).
#pragma once

constexpr int catalogueSize = 10;

// Entry 0 is empty; entries 1 to catalogueSize are the records of problems 1 to catalogueSize.
extern const char* const ProblemCatalogue[catalogueSize + 1];

// The SGF files the records were made from (problems/sgf/), built into programs that show their
// words: the texts and the file names, entry 0 empty.
extern const char* const ProblemSources[catalogueSize + 1];
extern const char* const ProblemSourceNames[catalogueSize + 1];
