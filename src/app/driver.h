// The automation driver: scripted or piped commands against the running game.
#pragma once

#include <iosfwd>
#include <string>

#include "app/runtime.h"

// Runs a script file. 0: all ran; 1: a command failed; 2: a malformed line or a missing file.
int RunScript(Runtime& rt, const std::string& file);
// Reads commands from `in`, answers one JSON line each on `out`. Answers the process exit code.
int RunDrive(Runtime& rt, std::istream& in, std::ostream& out);

// One command line at a time, for a host that hands lines over one by one (the browser page):
// the JSON answer RunDrive would print ("" for a blank or comment line). `ended` turns true once
// the run is over (quit, or the game asked to quit); later lines are answered with an error.
class DriveSession {
public:
    explicit DriveSession(Runtime& rt);
    ~DriveSession();
    std::string Line(const std::string& line);
    bool ended() const { return ended_; }
    // The host runs frames of its own beside this session (a page's frame clock): `goto` of a
    // level that only play reaches (a breakdown's repair, the tyre bench) plays up to the switch
    // into it and answers, and the host's frames play the switch, as they would for a child.
    void SetBesideHostFrames(bool on);

private:
    struct Impl;
    Impl* p_;
    bool ended_ = false;
};
