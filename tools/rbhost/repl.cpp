// `rbhost repl`: host programs typed a piece at a time. Each entry (a
// statement, a block, a declaration or an expression, whose value is printed)
// runs as a program of its own in one runtime: plug-ins, classes, Subs and
// Functions stay, and the top-level variables are carried to the next entry
// by name.
#include "repl.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "binder.h"
#include "interp.h"
#include "parser.h"
#include "rbhost/message_loop.h"
#include "rbhost/near_names.h"
#include "rbhost/runtime.h"

#ifdef RB_HAVE_LIBEDIT
#include <editline/readline.h>
#endif

namespace rbtool {
namespace {

using rblang::BoundProgram;
using rblang::Interp;
using rblang::Program;
using rblang::SourceError;

constexpr const char* kFile = "repl";

struct Carried {
    rblang::TypeSpec type;
    rblang::Slot slot;
};

class Session {
public:
    explicit Session(rbhost::Runtime& rt) : rt_(rt) {}
    ~Session() {
        // Values the entries still hold go back while the runtime is alive.
        carried_.clear();
        for (auto& in : interps_) in->globals.clear();
    }

    enum class Outcome { Ran, Incomplete, Failed, Quit };

    // Runs one entry; for Failed, `error` says why; for Quit, `status` is Quit's.
    Outcome run(const std::string& entry, std::string& error, int& status) {
        const bool oneLine = entry.find('\n') == std::string::npos;
        if (oneLine && !Assigns(entry)) {
            // A line that is an expression prints its value; else it is a statement.
            Outcome e = attempt(entry, true, error, status);
            if (e == Outcome::Ran || e == Outcome::Quit || ran_) return e;
        }
        Outcome o = attempt(entry, false, error, status);
        // A line that is no statement (it did not get as far as running) may be an expression.
        if ((o == Outcome::Failed && oneLine && !ran_) || o == Outcome::Incomplete) {
            // Not a statement: an expression, whose value is printed.
            std::string exprError;
            int exprStatus = 0;
            Outcome e = attempt(entry, true, exprError, exprStatus);
            if (e == Outcome::Ran || e == Outcome::Quit) {
                status = exprStatus;
                return e;
            }
        }
        return o;
    }

private:
    // An '=' outside quotes and parentheses (not part of <=, >=, <>): an assignment
    // statement, which as an expression would compare.
    static bool Assigns(const std::string& line) {
        int depth = 0;
        bool quoted = false;
        for (size_t i = 0; i < line.size(); ++i) {
            const char c = line[i];
            if (c == '"') quoted = !quoted;
            else if (quoted) continue;
            else if (c == '\'') return false;  // a comment: the rest is not code
            else if (c == '(') ++depth;
            else if (c == ')') --depth;
            else if (c == '=' && depth == 0 && !(i > 0 && (line[i - 1] == '<' || line[i - 1] == '>'))) return true;
        }
        return false;
    }

    // The carried variables, declared again for the next entry, except those
    // the entry declares itself.
    std::string prelude(const std::string& entry, int& lines) const {
        std::set<std::string> redeclared;
        static const std::regex dim(R"((^|\n)\s*dim\s+([a-z_][a-z0-9_]*))", std::regex::icase);
        for (auto it = std::sregex_iterator(entry.begin(), entry.end(), dim); it != std::sregex_iterator(); ++it)
            redeclared.insert(rbhost::LowerName((*it)[2].str()));
        std::string s;
        lines = 0;
        for (const auto& [name, c] : carried_) {
            if (redeclared.count(name) || c.type.any()) continue;
            s += "Dim " + name + (c.type.isArray ? "() As " + c.type.element().text() : " As " + c.type.text()) + "\n";
            ++lines;
        }
        return s;
    }

    static std::string Shifted(const SourceError& e, int lines) {
        rblang::Pos p = e.pos();
        p.line -= lines;
        return SourceError(kFile, p, e.message()).what();
    }

    Outcome attempt(const std::string& entry, bool asExpression, std::string& error, int& status) {
        int lines = 0;
        const std::string source = prelude(entry, lines) + (asExpression ? "Print " + entry : entry) + "\n";
        ran_ = false;
        auto program = std::make_unique<Program>();
        try {
            *program = rblang::Parse(source, kFile);
        } catch (const SourceError& e) {
            error = Shifted(e, lines);
            return e.message().find("found end of file") != std::string::npos ? Outcome::Incomplete : Outcome::Failed;
        }
        for (const auto& p : program->plugins) {
            try {
                rt_.loadPlugin(p.name);
            } catch (const std::exception& e) {
                error = std::string(kFile) + ": error: cannot load plug-in '" + p.name + "': " + e.what();
                return Outcome::Failed;
            }
        }
        auto in = std::make_unique<Interp>(rt_, kFile);
        in->args = args;
        std::unique_ptr<BoundProgram> bound;
        try {
            bound = rblang::Bind(*in, *program);
        } catch (const SourceError& e) {
            error = Shifted(e, lines);
            return Outcome::Failed;
        } catch (const std::exception& e) {
            error = std::string(kFile) + ": error: " + e.what();
            return Outcome::Failed;
        }
        // The declarations of the prelude only declare: their Dims would set the values back.
        std::erase_if(bound->main, [&](const rblang::ActionPtr& a) { return a->pos.line <= lines; });
        for (const auto& t : bound->topLevel)
            if (auto it = carried_.find(t.lower); it != carried_.end())
                in->globals[static_cast<size_t>(t.slot)] = it->second.slot;
        ran_ = true;
        std::vector<rblang::Slot> frame(static_cast<size_t>(bound->mainSlots) + 1);
        in->locals = frame.data();
        Outcome outcome = Outcome::Ran;
        try {
            in->run(bound->main);
            rbhost::RunWhileTimersOn();
        } catch (const SourceError& e) {
            error = Shifted(e, lines);
            outcome = Outcome::Failed;
        } catch (const rbhost::HostException& e) {
            // Print takes no object and no Nil: an expression's object is shown by
            // its class, Nil (a Sub's call too) shows nothing.
            static const std::string kNotPrintable = "expected a number, Boolean or String, found ";
            if (asExpression && !in->pendingFatal && e.className() == rblang::kTypeMismatch &&
                e.message().starts_with(kNotPrintable) && in->errorPlaced && in->errorPos.line == lines + 1 &&
                in->errorPos.col == 1) {
                const std::string found = e.message().substr(kNotPrintable.size());
                if (found != "Nil") std::cout << "Object of class " << found << "\n";
                return keep(std::move(in), std::move(bound), std::move(program), std::move(frame), Outcome::Ran);
            }
            error = (in->errorPlaced ? std::string(kFile) + ":" + std::to_string(in->errorPos.line - lines) + ": " : "") +
                    "uncaught exception " + e.what();
            outcome = Outcome::Failed;
            if (in->pendingFatal) {
                try {
                    in->rethrowPending();
                } catch (const rblang::QuitRequest& q) {
                    status = q.status;
                    outcome = Outcome::Quit;
                } catch (const std::exception& f) {
                    error = std::string(kFile) + ": error: " + f.what();
                }
            }
        } catch (const rblang::QuitRequest& q) {
            status = q.status;
            outcome = Outcome::Quit;
        } catch (const std::exception& e) {
            error = std::string(kFile) + ": error: " + e.what();
            outcome = Outcome::Failed;
        }
        return keep(std::move(in), std::move(bound), std::move(program), std::move(frame), outcome);
    }

    Outcome keep(std::unique_ptr<Interp> in, std::unique_ptr<BoundProgram> bound, std::unique_ptr<Program> program,
                 std::vector<rblang::Slot> frame, Outcome outcome) {
        std::fflush(stdout);
        // What the entry left in its variables is what the next one starts with.
        for (const auto& t : bound->topLevel) carried_[t.lower] = {t.type, in->globals[static_cast<size_t>(t.slot)]};
        // Classes and methods the entry declared call into its code: it stays.
        frames_.push_back(std::move(frame));
        in->locals = frames_.back().data();
        interps_.push_back(std::move(in));
        bounds_.push_back(std::move(bound));
        programs_.push_back(std::move(program));
        return outcome;
    }

    rbhost::Runtime& rt_;
    std::map<std::string, Carried> carried_;
    std::vector<std::unique_ptr<Program>> programs_;
    std::vector<std::unique_ptr<Interp>> interps_;
    std::vector<std::unique_ptr<BoundProgram>> bounds_;
    std::vector<std::vector<rblang::Slot>> frames_;
    bool ran_ = false;  // the last attempt got as far as running

public:
    std::vector<std::string> args;
};

// Lines in: libedit with history on a terminal, plain lines otherwise.
class LineReader {
public:
    LineReader() : tty_(::isatty(0) && ::isatty(1)) {
#ifdef RB_HAVE_LIBEDIT
        if (tty_) {
            if (const char* home = std::getenv("HOME")) history_ = std::string(home) + "/.rbhost_history";
            using_history();
            stifle_history(1000);
            if (!history_.empty()) read_history(history_.c_str());
        }
#endif
    }
    ~LineReader() {
#ifdef RB_HAVE_LIBEDIT
        if (tty_ && !history_.empty()) write_history(history_.c_str());
#endif
    }
    bool interactive() const { return tty_; }

    bool read(const char* prompt, std::string& line) {
#ifdef RB_HAVE_LIBEDIT
        if (tty_) {
            char* l = readline(prompt);
            if (!l) return false;
            line = l;
            std::free(l);
            return true;
        }
#endif
        if (tty_) std::cout << prompt << std::flush;
        return static_cast<bool>(std::getline(std::cin, line));
    }

    void remember(const std::string& entry) {
#ifdef RB_HAVE_LIBEDIT
        if (tty_ && !entry.empty()) add_history(entry.c_str());
#endif
    }

private:
    bool tty_;
    std::string history_;
};

}  // namespace

int RunRepl(rbhost::Options options, const std::vector<std::string>& args) {
    rbhost::Runtime rt(options);
    Session session(rt);
    session.args = args;
    LineReader reader;
    if (reader.interactive())
        std::cout << "rbhost repl: statements, blocks and declarations run as they are entered, an expression\n"
                     "prints its value, #plugin \"Name\" loads a plug-in; Quit or Ctrl-D ends.\n";
    std::string entry, line;
    int failures = 0;
    while (reader.read(entry.empty() ? "rb> " : "..> ", line)) {
        entry += (entry.empty() ? "" : "\n") + line;
        if (entry.find_first_not_of(" \t") == std::string::npos) {
            entry.clear();
            continue;
        }
        std::string error;
        int status = 0;
        const auto outcome = session.run(entry, error, status);
        if (outcome == Session::Outcome::Incomplete) continue;  // a block goes on
        reader.remember(entry);
        entry.clear();
        if (outcome == Session::Outcome::Quit) return status;
        if (outcome == Session::Outcome::Failed) {
            std::cerr << error << "\n";
            ++failures;
        }
    }
    if (!entry.empty()) {
        std::cerr << kFile << ": error: the input ended inside a block\n";
        return 2;
    }
    // Without a terminal, a session that met errors says so in its status.
    return !reader.interactive() && failures ? 2 : 0;
}

}  // namespace rbtool
