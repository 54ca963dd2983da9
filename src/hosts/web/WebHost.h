// WebHost: the show in a web page: the setup dialog, start-up and frames each a step the browser calls for;
// and the page's two test modes, the frames' digests and the benchmark.
#pragma once

// The page's program, with the arguments the page made of its address (web/page.js):
//   none, or --start S                          the setup dialog, then the show (from S seconds in); returns at
//                                               once, the browser calls on (one step every 1/60 s)
//   --capture hashes --fps N --from S --to S2   the frames a capture would write, as "frame_%06d <SHA-256 of the
//                                               R, G, B bytes>" lines in the page's element "frame-hashes"
//   --benchmark [--fps N]                       the benchmark's table in the page's element "benchmark"
int RunWebPage(int argc, char** argv);
