/*
 * Carries out the commands that create, fill, prune and read a corpus file, and two that need no
 * corpus: convert and tokens. Each parses its arguments, does its work through a local Korpus
 * where it needs one, and returns an exit status or throws for main to report. Commands that
 * change an existing corpus commit first, then refresh the index, then close. Creating a corpus
 * builds a fresh file, settles the old one's journal and renames. Adding first flattens files,
 * folders and addresses into one list, which addSources then stores.
 */
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <unordered_set>

#include "base/Error.h"
#include "base/Utf8.h"
#include "cli/Arguments.h"
#include "cli/CliSupport.h"
#include "cli/Commands.h"
#include "cli/TerminalProgress.h"
#include "corpus/Korpus.h"
#include "corpus/intake/AddSources.h"
#include "corpus/store/Normaliser.h"
#include "corpus/store/Tokeniser.h"
#include "textimport/ConvertText.h"
#include "textimport/FolderSources.h"

namespace quillory::cli {
namespace {

// Settles an interrupted change of the old corpus at path before anything replaces it: its
// rollback journal must neither be lost while the old file still needs it nor apply to the new
// file that takes the old one's name. Opening the old corpus rolls the change back; a journal that
// belongs to no database is removed. Throws when the old corpus is locked or cannot be rolled back
// for want of write access: replacing it then could damage it.
void settleOldCorpus(const std::filesystem::path& path) {
  const std::filesystem::path journal = path.string() + "-journal";
  std::error_code error;
  // Without a journal there is no change to settle, and the old corpus is not even opened.
  if (!std::filesystem::exists(journal, error)) return;
  Korpus old;
  old.db_open(path.string());
  // db_open reports its failure through connectionFailure. The three kinds below mean that the old
  // corpus may still be good but could not be settled, so it must stay. Any other kind goes on
  // towards the removal of the journal.
  if (const Error* failure = old.connectionFailure()) {
    const ErrorKind kind = failure->kind();
    if (kind == ErrorKind::CorpusLocked || kind == ErrorKind::NeedsWriteAccess ||
        kind == ErrorKind::CorpusReadOnly)
      throw Error(kind, "cannot replace the corpus " + quoted(path) + ": " + failure->what());
  }
  old.db_close();
  if (!std::filesystem::exists(journal, error)) return;
  // The corpus opened well and its journal is still there, so the change is under way, not
  // interrupted. The test comes after db_close and so relies on db_close leaving the recorded
  // failure as it is.
  if (old.connectionFailure() == nullptr)
    throw Error(ErrorKind::CorpusLocked, "cannot replace the corpus " + quoted(path) +
                                             ": another program is changing it; try again when "
                                             "it has finished");
  std::filesystem::remove(journal, error);  // the old file is no database it could mend
}

int runNew(const std::vector<std::string>& raw) {
  const Arguments args = parseArguments(raw, {});
  expectPositional(args, 1, 1);
  const std::filesystem::path path = args.positional[0];
  if (std::filesystem::is_directory(path)) throw Error(quoted(path) + " is a folder");
  silenceStoreDiagnostics();
  removeLeftoversOfNew(path);
  // Build the new corpus beside the old file and rename it over, so that a failure never leaves
  // the user without either.
  const std::filesystem::path fresh = path.string() + ".new-" + std::to_string(getpid());
  // For a.crp3 and process 412 the name is a.crp3.new-412. The process number keeps two runs
  // apart, and a file left by an earlier process of the same number is removed so that db_new
  // starts afresh. The shared folder matters too: a rename does not work across file systems.
  std::filesystem::remove(fresh);
  try {
    Korpus korpus;
    korpus.db_new(fresh.string());
    korpus.db_close();
  } catch (const Error& error) {
    std::filesystem::remove(fresh);
    throw Error("cannot create the corpus " + quoted(path) + ": " + error.what());
  }
  std::error_code error;
  try {
    // Done only when the new corpus is complete, right before the rename, so that a failed
    // creation has not touched the old corpus or its journal.
    settleOldCorpus(path);
  } catch (const Error&) {
    // With an error code, a failed removal does not throw and so cannot take the place of the
    // failure passed on below.
    std::filesystem::remove(fresh, error);
    throw;
  }
  // The error-code form lets the message name the corpus instead of the temporary file.
  std::filesystem::rename(fresh, path, error);
  if (error) {
    std::filesystem::remove(fresh);
    throw Error("cannot create the corpus " + quoted(path) + ": " + error.message());
  }
  return 0;
}

// The sources that `add` stores, in order: each local source by its stored name, a folder as the
// files it holds (folderSources), a web address as given; each once, where it first comes.
struct AddPlan {
  std::vector<std::string> sources;
  std::vector<std::string> unreadableFolders;  // each with its reason, as a line for stderr
  std::size_t otherTypes = 0;                  // files in the folders left out by their type
  // True also when no folder could be read; it decides whether add prints its closing count.
  bool hasFolders = false;
};

// Keeps the names twice: in a set to recognise repeats and in the vector for the order. Given
// dir/b.txt and then dir, which holds a.txt and b.txt, the plan is b.txt, a.txt: b.txt comes from
// the first argument and is passed over in the folder.
AddPlan planAdd(const std::vector<std::string>& given, const std::string& namePattern) {
  AddPlan plan;
  std::unordered_set<std::string> planned;
  const auto take = [&](const std::string& name) {
    if (planned.insert(name).second) plan.sources.push_back(name);
  };
  for (const std::string& source : given) {
    const std::string name = sourceName(source);
    std::error_code error;
    // A path that does not exist is no directory either and is planned as a file, so that its
    // failure is reported under its own name when it is added. The name pattern is not applied to
    // files given directly.
    if (isWebAddress(source) || !std::filesystem::is_directory(name, error)) {
      take(name);
      continue;
    }
    plan.hasFolders = true;
    try {
      const FolderSources found = folderSources(name, namePattern);
      // folderSources returns before the first name is taken, so a folder that it fails on adds
      // nothing to the plan.
      for (const std::string& file : found.files) take(file);
      plan.otherTypes += found.otherTypes;
    } catch (const Error& failure) {
      plan.unreadableFolders.push_back(name + ": " + failure.what());
    }
  }
  return plan;
}

// The message of a failure.
std::string whatOf(const std::exception_ptr& failure) {
  // An exception_ptr gives access to its exception only by rethrowing it. failure must not be
  // null; what() is copied into the result before the handler ends.
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& error) {
    return error.what();
  }
}

// The exit status is 1 as soon as a folder or a source fails, even if others are stored. A failed
// commit ends the command at once, ahead of the index and the closing count.
int runAdd(const std::vector<std::string>& raw) {
  const Arguments args = parseArguments(raw, {{"encoding", true}, {"glob", true}});
  expectPositional(args, 2, SIZE_MAX);
  const std::string encoding = encodingOption(args);
  TerminalProgress progress = TerminalProgress::forStderr();
  Korpus korpus(&progress);
  openCorpus(korpus, args.positional[0], FileAccess::kReadWrite);
  const AddPlan plan =
      planAdd({args.positional.begin() + 1, args.positional.end()}, args.value("glob", ""));
  int status = 0;
  for (const std::string& failure : plan.unreadableFolders) {
    std::cerr << "quillory-cli add: " << failure << "\n";
    status = 1;
  }
  AddSourcesOptions options;
  options.sources = plan.sources;
  options.encoding = encoding;
  options.progress = &progress;
  options.onFailed = [&](const FailedSource& failed) {
    // Clears the bar first, so that the message does not end up on its line.
    progress.reset();
    std::cerr << "quillory-cli add: " << failed.source << ": " << whatOf(failed.reason) << "\n";
  };
  // Each source that a failure took back with the whole transaction is named as not stored; the
  // ones of a failed commit after the commit's failure.
  const auto notStored = [](const TakenBackSource& taken, const std::string& reason) {
    std::cerr << "quillory-cli add: " << taken.source << ": not stored: " << reason << "\n";
  };
  // An empty byFailureOf marks a source lost with the commit. It is left to the loop after the
  // commit's own message, so that each loss is named once and after its cause.
  options.onTakenBack = [&](const TakenBackSource& taken) {
    if (!taken.byFailureOf.empty())
      notStored(taken, "it was taken back with the failure of " + taken.byFailureOf);
  };
  const AddedSources added = addSources(korpus, options);
  if (!added.failed.empty()) status = 1;
  if (added.commitFailure) {
    std::cerr << "quillory-cli add: the corpus could not be saved: " << whatOf(added.commitFailure)
              << "\n";
    for (const TakenBackSource& taken : added.takenBack)
      if (taken.byFailureOf.empty()) notStored(taken, "the corpus could not be saved");
    return 1;
  }
  refreshIndex(korpus, "add", &progress);
  korpus.db_close();
  // With 12 sources planned and 11 of them stored, the line begins "texts stored: 11 of 12". The
  // total counts a source once even if it was given twice.
  if (plan.hasFolders)
    std::cerr << "quillory-cli add: texts stored: " << added.stored.size() << " of "
              << plan.sources.size()
              << "; files of a type that cannot be read, skipped in the folders: "
              << plan.otherTypes << "\n";
  return status;
}

int runRemove(const std::vector<std::string>& raw) {
  const Arguments args = parseArguments(raw, {});
  expectPositional(args, 2, SIZE_MAX);
  Korpus korpus;
  openCorpus(korpus, args.positional[0], FileAccess::kReadWrite);
  // All or nothing: a name that is not stored throws, and the store rolls back on destruction.
  for (std::size_t i = 1; i < args.positional.size(); ++i)
    korpus.file_del(storedName(korpus, args.positional[i]));
  // Commits the deletions of the loop together. The index follows only after that: refreshIndex
  // makes its failure a warning, and the removal stands.
  korpus.db_save();
  refreshIndex(korpus, "remove", nullptr);
  korpus.db_close();
  return 0;
}

int runList(const std::vector<std::string>& raw) {
  const Arguments args = parseArguments(raw, {});
  expectPositional(args, 1, 1);
  Korpus korpus;
  openCorpus(korpus, args.positional[0], FileAccess::kReadOnly);
  // Escaping keeps the output at one name per line even when a name holds a line break.
  for (const std::string& name : korpus.getDbFileNames()) writeExactly(escapedPath(name) + "\n");
  return 0;
}

int runInfo(const std::vector<std::string>& raw) {
  const Arguments args = parseArguments(raw, {});
  expectPositional(args, 1, 1);
  Korpus korpus;
  openCorpus(korpus, args.positional[0], FileAccess::kReadOnly);
  // getDbSize may hold nothing, which is printed as 0 tokens.
  const auto size = korpus.getDbSize();
  std::cout << "texts\t" << korpus.getDbLength() << "\ntokens\t" << (size ? size->first : 0)
            << "\n";
  return 0;
}

int runShow(const std::vector<std::string>& raw) {
  const Arguments args = parseArguments(raw, {});
  expectPositional(args, 2, 2);
  Korpus korpus;
  openCorpus(korpus, args.positional[0], FileAccess::kReadOnly);
  // storedName turns the path as typed into the name the corpus uses. Unlike the names in list,
  // the text keeps its line breaks and tabs.
  writeExactly(textWithEscapedControls(korpus.file_get(storedName(korpus, args.positional[1]))));
  return 0;
}

int runConvert(const std::vector<std::string>& raw) {
  const Arguments args = parseArguments(raw, {{"encoding", true}});
  expectPositional(args, 1, 1);
  const std::string& source = args.positional[0];
  // Tested before converting, so that a name of no known kind gets a message listing the endings
  // that work.
  if (ConvertText::readerFor(source) == ConvertText::Reader::kNone)
    throw Error(quoted(source) +
                " is of a kind that cannot be read (the name must end in .txt, "
                ".md, .docx, .odt, .html, .htm or .pdf, in lower case, or be a web address)");
  writeExactly(ConvertText(source, encodingOption(args)).txt);
  return 0;
}

int runTokens(const std::vector<std::string>& raw) {
  const Arguments args = parseArguments(raw, {});
  expectPositional(args, 0, 0);
  const std::string input{std::istreambuf_iterator<char>(std::cin),
                          std::istreambuf_iterator<char>()};
  // Checked on the raw input, before normalisation, so that the reported position is one in the
  // user's own bytes and nothing is printed for bad input.
  if (const std::size_t bad = utf8::firstInvalid(input); bad != std::string::npos) {
    throw Error(ErrorKind::Undecodable, "standard input is not valid UTF-8 (at byte " +
                                            std::to_string(bad) + "); nothing was tokenised.");
  }
  const std::string text = normalise(input);
  std::string out;
  Tokeniser tokens(text);
  // token is a view, so its bytes are copied into out before the next call. The result is written
  // in one piece at the end.
  for (std::string_view token; tokens.next(token);) {
    out.append(token);
    out += '\n';
  }
  writeExactly(out);
  return 0;
}

}  // namespace

std::vector<Command> storeCommands() {
  return {
      {"new", "new CORPUS",
       "Creates an empty corpus file. An existing file at CORPUS is replaced.\n", runNew},
      {"add", "add CORPUS [--encoding ENC] [--glob PATTERN] SOURCE...",
       "Adds each local file, folder or http(s) address to the corpus, in order, and commits\n"
       "once at the end. A local file is stored under its absolute path, with \".\" and \"..\"\n"
       "resolved by name (symbolic links stay as they are), as the desktop program stores it;\n"
       "a source that is already stored is replaced. A folder adds the files in it and in every\n"
       "folder within whose type can be read (.txt, .md, .docx, .odt, .html, .htm, .pdf, in\n"
       "lower case), in order of their paths; hidden files and folders (names beginning with\n"
       "\".\") and symbolic links to folders are left out. With --glob only the files whose name\n"
       "matches PATTERN (*, ? and [...], as in the shell; quote it) are taken from folders.\n"
       "Files of another type in a folder are skipped, never an error; when folders were given,\n"
       "a last line on stderr counts the texts stored and the files skipped. Plain-text sources\n"
       "(.txt, .md) are decoded in ENC (default utf_8). A source that fails is reported on\n"
       "stderr and the others go on; the exit status is then 1. When a failure (a full disk)\n"
       "takes back the sources added before it, or the final commit fails, each source that is\n"
       "not stored is named on stderr with \"not stored\". A corpus index (see index) is\n"
       "brought up to date after the commit.\n" +
           encodingHelp(),
       runAdd},
      {"remove", "remove CORPUS PATH...",
       "Removes the texts stored under each PATH and commits. PATH is the stored name, or a\n"
       "local path in any spelling that add resolves to it. If one PATH is not stored,\n"
       "nothing is removed. A corpus index (see index) is brought up to date after the\n"
       "commit.\n",
       runRemove},
      {"list", "list CORPUS",
       "Prints the stored path of every text, one per line. Control characters and backslashes\n"
       "in a path are written as escapes: \\n, \\t, \\\\ and \\xHH.\n",
       runList},
      {"info", "info CORPUS",
       "Prints the number of texts and of tokens: \"texts<TAB>N\" and \"tokens<TAB>T\".\n",
       runInfo},
      {"show", "show CORPUS PATH",
       "Prints the stored text of PATH. Its line breaks, tabs and backslashes are kept; any\n"
       "other control character is written as \\xHH, byte by byte. PATH is the stored name, or\n"
       "a local path in any spelling that add resolves to it.\n",
       runShow},
      {"convert", "convert SOURCE [--encoding ENC]",
       "Prints the plain text that adding SOURCE would read, before normalisation.\n" +
           encodingHelp(),
       runConvert},
      {"tokens", "tokens",
       "Reads standard input, normalises it as a stored text and prints one token per line.\n"
       "Input that is not valid UTF-8 is refused, as adding it would be.\n",
       runTokens},
  };
}

}  // namespace quillory::cli
