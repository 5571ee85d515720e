#pragma once

#include <QByteArray>

class Open_Documents;

// At start-up: when editors that have ended left scripts unsaved in the recovery folder, asks
// whether to open them again, naming them. Yes opens each as a document window with its caption,
// file name and text, No removes them, closing the box keeps them for the next start. From then
// on every new window keeps its unsaved text in the folder.
void Start_Recovery(Open_Documents &documents, const QByteArray &folder);
