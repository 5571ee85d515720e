#pragma once

// The two line-break conventions the program meets: CR LF inside a script, LF in text that
// other programs of this desktop take or give.

#include <QByteArray>
#include <QByteArrayView>

// Every CR LF and every lone CR becomes LF.
QByteArray To_Lf_Breaks(QByteArrayView text);

// Every LF, CR LF and lone CR becomes CR LF.
QByteArray To_Crlf_Breaks(QByteArrayView text);
