#pragma once

#include <QDate>
#include <QLocale>
#include <QStatusBar>
#include <QString>

class QLabel;

// The start date as panel 4 shows it: day without a leading zero, ". ", the month's full name in
// the given locale, " ", the year: "5. March 2007".
QString Date_Text(const QDate &date, const QLocale &locale);

// The main window's status bar: the Insert, Scroll Lock and Num Lock states, the start date and
// an empty panel that takes the rest of the width.
class Status_Bar : public QStatusBar {
    Q_OBJECT
public:
    explicit Status_Bar(QWidget *parent = nullptr);
    ~Status_Bar() override;

    // Panels are numbered from 1 at the left.
    QLabel *Panel(int number) const;
    void Refresh_Key_States();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLabel *panels_[5];
};
