/*
 * Keeps the windows as raw pointers in load order, plus one action for when the list empties.
 * Remove and the destroyed signal both end in Take_Out.
 */
#include "documents/loaded_forms.h"

#include <QList>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace Loaded_Forms {

namespace {
QList<QWidget *> &Forms()
{
    static QList<QWidget *> forms;
    return forms;
}

std::function<void()> &Last_Closed_Action()
{
    static std::function<void()> action;
    return action;
}

void Take_Out(QWidget *form)
{
    // A window removed on close comes here again when destroyed; removeOne then finds nothing, so
    // the action does not run twice.
    if (Forms().removeOne(form) && Forms().isEmpty() && Last_Closed_Action())
        Last_Closed_Action()();
}
} // namespace

void When_Last_Closed(std::function<void()> action)
{
    Last_Closed_Action() = std::move(action);
}

void Add(QWidget *form)
{
    if (Forms().contains(form))
        return;
    Forms().append(form);
    // A window destroyed without a close (the program tearing down, a test) leaves the list too.
    QObject::connect(form, &QObject::destroyed, [form] { Take_Out(form); });
}

void Remove(QWidget *form)
{
    Take_Out(form);
}

qsizetype Count()
{
    return Forms().size();
}

QWidget *At(qsizetype position)
{
    return Forms().value(position);
}

QString Caption(qsizetype position)
{
    QWidget *form = At(position);
    return form ? form->windowTitle() : QString();
}

bool Close(qsizetype position)
{
    QWidget *form = At(position);
    if (!form)
        return false;
    // Closing may delete the form, which sets the guard to null; a document's closeEvent has by
    // then removed it from the list itself.
    QPointer<QWidget> guard(form);
    auto *sub = qobject_cast<QMdiSubWindow *>(form->parentWidget());
    const bool closed = sub ? sub->close() : form->close();
    if (closed && guard)
        Remove(form);
    return closed;
}

} // namespace Loaded_Forms
