#include "app/recovery_question.h"

#include "documents/frm_document.h"
#include "documents/open_documents.h"
#include "platform/platform.h"
#include "recovery/recovery_folder.h"

#include <QDateTime>
#include <QStringList>

namespace {

// More lines than this would make the box taller than a small screen.
constexpr std::size_t kListedWindows = 10;

// No removes what it names for good, so the question says what it is about: each window it
// would open again, by the caption it had and when its text last changed, in local time. The
// windows of every editor that has ended are named together, as they are asked about together.
QString Scripts_Asked_About(const std::vector<Recovered_Window> &left)
{
    QStringList lines;
    for (std::size_t i = 0; i < left.size() && i < kListedWindows; ++i) {
        QString line = left[i].names.caption;
        if (left[i].last_change > 0) {
            const QDateTime changed = QDateTime::fromMSecsSinceEpoch(left[i].last_change).toLocalTime();
            line += QStringLiteral(" (last changed %1)").arg(changed.toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        }
        lines << line;
    }
    if (left.size() > kListedWindows)
        lines << QStringLiteral("and %1 more").arg(left.size() - kListedWindows);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

void Start_Recovery(Open_Documents &documents, const QByteArray &folder_path)
{
    const std::shared_ptr<Recovery_Folder> folder = Recovery_Folder::Open(folder_path);
    const std::vector<Recovered_Window> left = folder->Left_Behind();
    documents.Keep_For_Recovery(folder);
    if (left.empty())
        return;
    platform::Box_Request question {
        QStringLiteral("Some scripts were not saved when VELK IDE last ended. Open them again?"),
        platform::Box_Icon::Question, platform::Box_Buttons::Yes_No, std::nullopt};
    question.may_go_unanswered = true;
    question.informative_text = Scripts_Asked_About(left);
    const platform::Box_Answer answer = platform::Sys().boxes->Show(question);
    if (answer == platform::Box_Answer::Unanswered)
        return;
    for (const Recovered_Window &window : left) {
        if (answer == platform::Box_Answer::Yes) {
            Frm_Document *document = documents.Load_New_Doc();
            if (!document)
                continue;
            documents.Show(*document);
            document->Set_Caption(window.names.caption);
            document->Set_File_Name(window.names.file_name);
            document->Set_Text(window.text);
            // The old store goes only once the window's own is on the disk: until then it is
            // the text's one copy.
            if (!document->Keep_Text_Now())
                continue;
        }
        folder->Remove(window);
    }
}
