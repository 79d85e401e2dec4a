/*
 * Loads the requested file, if there is one, and passes its bytes and the texts to JavaScript,
 * which tries navigator.share and otherwise turns to a download and the clipboard. The sheet
 * answers through a promise after Share has returned, so true means the request was handed over,
 * not that anything was shared. Module.twLastShare records the outcome later; a closed sheet
 * leaves it unchanged.
 */
#include "engine/platform/web/WebShareSheet.h"

#include <emscripten.h>

#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/storage/Files.h"

namespace eng::platform::web {
namespace {

// Runs inside the tap's user activation (the game handles the tap on the
// next animation frame, well within it), which navigator.share needs.
EM_JS(void, tw_web_share, (const unsigned char* bytes, int size, const char* nameText, const char* mimeText,
                           const char* subjectText, const char* messageText), {
    var name = UTF8ToString(nameText), mime = UTF8ToString(mimeText);
    var subject = UTF8ToString(subjectText), message = UTF8ToString(messageText);
    var file = size > 0 ? new File([HEAPU8.slice(bytes, bytes + size)], name, { type: mime }) : null;
    var data = file ? { files: [file], title: subject, text: message } : { title: subject, text: message };
    function fallback() {
        if (file) {
            var url = URL.createObjectURL(file);
            var a = document.createElement('a');
            a.href = url;
            a.download = name;
            document.body.appendChild(a);
            a.click();
            a.remove();
            // The click only starts the download, so the blob's URL must outlive it; it is
            // released after a minute.
            setTimeout(function () { URL.revokeObjectURL(url); }, 60000);
        }
        // "A" and "B" become two lines; a lone text goes without a line break, and two empty ones
        // leave the clipboard untouched.
        var words = subject && message ? subject + '\n' + message : subject || message;
        if (words && navigator.clipboard && navigator.clipboard.writeText)
            navigator.clipboard.writeText(words).catch(function () {});
        Module.twLastShare = { name: name, shared: false, text: words };
    }
    if (navigator.share && (!file || (navigator.canShare && navigator.canShare(data)))) {
        navigator.share(data).then(function () { Module.twLastShare = { name: name, shared: true }; }, function (e) {
            // The player closing the sheet is an answer, not a failure.
            if (!e || e.name !== 'AbortError') fallback();
        });
        return;
    }
    fallback();
});

}  // namespace

bool WebShareSheet::Share(const ShareRequest& request) {
    std::string bytes;
    if (!request.file.empty()) {
        std::optional<std::string> read = files::ReadWholeFile(request.file);
        if (!read) return false;  // logged by the read
        bytes = std::move(*read);
    }
    // These pointers hold only during the call; the script copies bytes and texts before it
    // returns. With no bytes, only the texts are shared.
    tw_web_share(reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()),
                 request.file.filename().string().c_str(), request.mimeType.c_str(), request.subject.c_str(),
                 request.text.c_str());
    return true;
}

}  // namespace eng::platform::web
