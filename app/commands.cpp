#include "app/commands.h"

#include <cstdlib>

#include "app/records.h"
#include "app/views.h"
#include "app/window.h"
#include "run/iteration.h"
#include "run/output.h"
#include "run/plan.h"

void Button1Click(Window& window, const Platform& platform) {
  // The records are loaded (and the file created or repaired) before the
  // choice is looked at.  Each stage releases the buffers when it ends early.
  RunState state;
  state.best = LoadBestTimes(window);
  if (!PlanRun(window, platform, &state)) return;
  if (!RunIteration(window, platform, &state)) return;
  WriteResult(window, platform, &state);
}

void Button2Click() { std::exit(1); }

void Button3Click(Window& window) { ShowExplanation(window); }

void Button4Click(Window& window) { ShowRecords(window, LoadBestTimes(window)); }
