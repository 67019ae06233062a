#include "directives.h"

#include <map>

#include "value_members.h"

namespace rblang {
namespace {

// What #If sees: this host runs console programs on little-endian Linux with
// REALbasic's 32-bit Integer.
const std::map<std::string, double>& Targets() {
    static const std::map<std::string, double> t = {
        {"targetlinux", 1},      {"targetwin32", 0},       {"targetwindows", 0},   {"targetmacos", 0},
        {"targetmacosclassic", 0}, {"targetcarbon", 0},    {"targetcocoa", 0},     {"targetmacho", 0},
        {"targetios", 0},        {"targetandroid", 0},     {"targetmobile", 0},    {"targetweb", 0},
        {"targetdesktop", 0},    {"targethasgui", 0},      {"targetconsole", 1},   {"targetx86", 1},
        {"targetarm", 0},        {"target32bit", 1},       {"target64bit", 0},     {"targetlittleendian", 1},
        {"targetbigendian", 0},  {"targetremotedebugger", 0}, {"targetxojocloud", 0}, {"debugbuild", 0},
        {"rbversion", 2019.02},  {"xojoversion", 2019.02},
    };
    return t;
}

class Condition {
public:
    Condition(const std::vector<Token>& t, size_t b, size_t e, const std::string& file) : t_(t), i_(b), e_(e), file_(file) {}
    double run() {
        double v = orExpr();
        if (i_ < e_) fail(t_[i_], "'Then' or the end of the #If condition");
        return v;
    }

private:
    [[noreturn]] void fail(const Token& at, const std::string& expected) const {
        throw SourceError(file_, at.pos, "expected " + expected + ", found " + at.describe());
    }
    bool word(const char* w) {
        if (i_ < e_ && t_[i_].is(w)) return ++i_, true;
        return false;
    }
    double orExpr() {
        double v = andExpr();
        while (true) {
            if (word("or")) v = (andExpr() != 0) || v != 0;
            else if (word("xor")) v = (andExpr() != 0) != (v != 0);
            else return v;
        }
    }
    double andExpr() {
        double v = notExpr();
        while (word("and")) v = (notExpr() != 0) && v != 0;
        return v;
    }
    double notExpr() { return word("not") ? notExpr() == 0 : compare(); }
    double compare() {
        double a = primary();
        if (i_ < e_ && t_[i_].kind == Tok::Symbol) {
            std::string op = t_[i_].lower;
            if (op == "=" || op == "<>" || op == "<" || op == "<=" || op == ">" || op == ">=") {
                ++i_;
                double b = primary();
                return op == "=" ? a == b : op == "<>" ? a != b : op == "<" ? a < b : op == "<=" ? a <= b : op == ">" ? a > b : a >= b;
            }
        }
        return a;
    }
    double primary() {
        if (i_ >= e_) fail(t_[e_ < t_.size() ? e_ : t_.size() - 1], "a condition after #If");
        const Token& t = t_[i_++];
        if (t.kind == Tok::Integer) return static_cast<double>(t.integer);
        if (t.kind == Tok::Double) return t.number;
        if (t.sym("(")) {
            double v = orExpr();
            if (i_ >= e_ || !t_[i_].sym(")")) fail(i_ < e_ ? t_[i_] : t, "')'");
            ++i_;
            return v;
        }
        if (t.is("true")) return 1;
        if (t.is("false")) return 0;
        if (t.kind == Tok::Word) {
            auto it = Targets().find(t.lower);
            if (it != Targets().end()) return it->second;
            std::vector<std::string> names = {"TargetLinux", "TargetWin32", "TargetWindows", "TargetMacOS", "TargetDesktop",
                                              "TargetConsole", "TargetWeb", "TargetX86", "TargetARM", "Target32Bit",
                                              "Target64Bit", "TargetLittleEndian", "TargetBigEndian", "TargetHasGUI",
                                              "TargetCarbon", "TargetCocoa", "TargetIOS", "TargetMobile", "DebugBuild",
                                              "RBVersion", "XojoVersion"};
            std::string msg = "unknown constant '" + t.text + "' in #If";
            std::vector<std::string> near = NearNames(t.text, names);
            if (!near.empty()) msg += ": did you mean " + near[0] + "?";
            else msg += ": expected TargetLinux, TargetWin32, TargetMacOS, DebugBuild, RBVersion and the like";
            throw SourceError(file_, t.pos, msg);
        }
        fail(t, "a constant in the #If condition");
    }
    const std::vector<Token>& t_;
    size_t i_, e_;
    const std::string& file_;
};

struct Frame {
    Pos pos;
    bool parent, taken, active;
    bool sawElse = false;
};

}  // namespace

bool TargetConstant(const std::string& lower, double& value, bool& isVersion) {
    auto it = Targets().find(lower);
    if (it == Targets().end()) return false;
    value = it->second;
    isVersion = lower == "rbversion" || lower == "xojoversion";
    return true;
}

void ApplyDirectives(std::vector<Token>& toks, const std::string& file) {
    bool any = false;
    for (const Token& t : toks) {
        if (t.kind == Tok::Directive && t.lower != "plugin") any = true;
    }
    if (!any) return;
    std::vector<Token> out;
    std::vector<Frame> stack;
    auto active = [&] { return stack.empty() || stack.back().active; };
    size_t i = 0;
    auto lineEnd = [&](size_t k) {
        while (k < toks.size() && toks[k].kind != Tok::Newline && toks[k].kind != Tok::End) ++k;
        return k;
    };
    auto condition = [&](size_t from, size_t end) {
        size_t stop = from;
        while (stop < end && !toks[stop].is("then")) ++stop;
        if (stop + 1 < end) throw SourceError(file, toks[stop + 1].pos, "expected the end of line after 'Then', found " + toks[stop + 1].describe());
        return Condition(toks, from, stop, file).run() != 0;
    };
    while (i < toks.size()) {
        const Token& t = toks[i];
        if (t.kind != Tok::Directive || t.lower == "plugin") {
            if (active() || t.kind == Tok::End) out.push_back(t);
            ++i;
            continue;
        }
        size_t end = lineEnd(i + 1);
        const std::string& d = t.lower;
        if (d == "if") {
            bool parent = active();
            bool c = parent && condition(i + 1, end);
            stack.push_back({t.pos, parent, c, c});
        } else if (d == "elseif") {
            if (stack.empty() || stack.back().sawElse) throw SourceError(file, t.pos, "#ElseIf without #If");
            Frame& f = stack.back();
            bool c = f.parent && !f.taken && condition(i + 1, end);
            f.active = c;
            f.taken = f.taken || c;
        } else if (d == "else") {
            if (stack.empty() || stack.back().sawElse) throw SourceError(file, t.pos, "#Else without #If");
            Frame& f = stack.back();
            f.active = f.parent && !f.taken;
            f.taken = true;
            f.sawElse = true;
        } else if (d == "endif" || (d == "end" && i + 1 < end && toks[i + 1].is("if"))) {
            if (stack.empty()) throw SourceError(file, t.pos, "#EndIf without #If");
            stack.pop_back();
        } else if (d == "pragma") {
            // Accepted; #Pragma Error stops the program as the compiler would.
            if (active() && i + 1 < end && toks[i + 1].is("error")) {
                std::string msg = i + 2 < end && toks[i + 2].kind == Tok::String ? toks[i + 2].text : "#Pragma Error";
                throw SourceError(file, t.pos, msg);
            }
        } else if (active()) {
            throw SourceError(file, t.pos, "unknown directive '#" + t.text + "': expected #plugin, #If, #ElseIf, #Else, #EndIf or #Pragma");
        }
        i = end;  // the line's Newline is kept
    }
    if (!stack.empty()) throw SourceError(file, stack.back().pos, "expected #EndIf to close the #If at line " + std::to_string(stack.back().pos.line));
    toks = std::move(out);
}

}  // namespace rblang
