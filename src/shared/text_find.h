#pragma once

// Finding a text in the editor's UTF-8 bytes, as the find step of the search dialog needs it.

#include <QByteArrayView>
#include <QtGlobal>

// Option bits of a find; none: any occurrence counts, case ignored.
enum Find_Option : int {
    Find_Whole_Word = 2,
    Find_Match_Case = 4,
};

// Byte positions of one occurrence; begin -1: none.
struct Text_Match {
    qsizetype begin = -1;
    qsizetype end = -1;
};

// The first occurrence of the wanted text that begins at or after `from` and ends at or before
// `to` (byte positions at character boundaries). Without Find_Match_Case, characters compare by
// their simple Unicode case folding (A and a, Ä and ä, Š and š). With Find_Whole_Word an
// occurrence counts only when the characters right before and after it in the whole text are
// not letters, digits or underscores. An empty wanted text finds nothing.
Text_Match Find_In_Utf8(QByteArrayView text, QByteArrayView wanted, qsizetype from, qsizetype to,
                        int options);
