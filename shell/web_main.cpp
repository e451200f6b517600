// The browser program: the same program as on the desktop, its message loop blocking through
// ASYNCIFY; a page that closes keeps the problem number, as quitting does.
#include <emscripten.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/web/web.h"
#include "problems/collection_files.h"
#include "shell/progress.h"
#include "shell/shell.h"

namespace {

// Files the page handed over: named by their contents, since their paths are made up anew on
// each visit. The page lists what could not be opened.
bool openInBrowser(const std::vector<std::string>& paths, collection::Records& records) {
  std::vector<std::pair<std::string, std::string>> given = platform::web::takeGivenFiles();
  std::vector<collection::FileText> files;
  for (const std::string& path : paths) {
    for (auto& [givenPath, text] : given) {
      if (givenPath != path) continue;
      files.push_back({path, std::move(text)});
      break;
    }
  }
  collection::Opened opened = collection::openTexts(files, collection::KeyBy::content);
  platform::web::collectionOpened(opened.records.size(), opened.skipped, opened.messages);
  if (opened.records.size() == 0) return false;
  records = std::move(opened.records);
  return true;
}

// The built-in problems' words (read from their SGF files by the importer) only go into the page's
// text around the screen, so they follow the first screen instead of delaying it, as the words
// themselves do.
void addBuiltInWords() {
  collection::setBuiltInWords(collection::builtInWords());
  shell::holdFrameText(false);
}

}  // namespace

// Called by the page when it is hidden or left: a tab is closed or reloaded without the quit
// command, so the problem number is saved here too. Runs while the program waits or sleeps.
extern "C" EMSCRIPTEN_KEEPALIVE void zandrel_web_page_hidden() {
  if (shell::state.problemNumberRead) {
    shell::saveCurrentProblemNumber();
    shell::progress::save();
  }
}

int main() {
  shell::setCollectionOpener(openInBrowser);
  shell::holdFrameText(true);
  platform::web::afterFirstScreen(addBuiltInWords);
  shell::setScreenObserver(platform::web::screenChanged);
  // The collection the page has at start is opened before the program starts, as one given on
  // a desktop command line: the first screen is its problem, read under its own key.
  const std::vector<std::string> paths = platform::web::startCollection();
  collection::Records records;
  if (!paths.empty() && openInBrowser(paths, records)) collection::use(std::move(records));
  const int code = shell::programMain();
  // The shell stops quietly when another copy runs (it raises that copy's window); a tab says so.
  if (platform::web::anotherTabAsked()) platform::web::showAlreadyOpen();
  platform::web::programEnded(code);
  return code;
}
