// Builds and solves a timetabling-shaped assignment program of about 50,000
// variables through the modelling layer, and reports the build time, the
// solve time, the objective and how far past its time limit the solve ran.
//
// Usage: bench_model [seconds [seed [threads]]]   (defaults 30, 1, 1)
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "mip/model.h"
#include "bench/parse_number.h"

namespace {

// 200 events × 50 times × 5 rooms = 50,000 binary x variables; 50 times over 5 days gives kPerDay
// = 10.
const int kEvents = 200, kTimes = 50, kRooms = 5; // 50,000 x variables
const int kTeachers = 20, kDays = 5, kPerDay = kTimes / kDays;
const int kDailyLimit = 2;
// Events of one course go to different days; events of one class never
// share a time.
const int kCourseSize = 5, kClasses = 25;

double Since(std::chrono::steady_clock::time_point t0)
{
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0)
    .count();
}

} // namespace

int main(int argc, char **argv)
{
  double limit = 30.0;
  long seed = 1, threads = 1;
  // More than three arguments, or any that fails to parse within its range, prints the usage and
  // exits with status 1.
  if( argc > 4 || (argc > 1 && !ParseDouble(argv[1], &limit)) ||
    (argc > 2 && !ParseLong(argv[2], 0, LONG_MAX, &seed)) ||
    (argc > 3 && !ParseLong(argv[3], 1, 1024, &threads)) )
  {
    fprintf(stderr, "usage: %s [seconds >= 0 [seed >= 0 [threads 1..1024]]]\n",
      argv[0]);
    return 1;
  }
  try
  {
    // A fixed seed draws the same costs, so runs with one seed solve the same model.
    std::mt19937 rng(static_cast<unsigned>(seed));
    auto t0 = std::chrono::steady_clock::now();
    mip::Env env;
    env.set(mip::IntParam::Threads, static_cast<int>(threads));
    mip::Model model(env);
    model.set(mip::StringAttr::ModelName, "bench");

    // x(e,t,r): event e at time t in room r; its cost is a preference of
    // the event for the time plus one of the event for the room.
    std::vector<int> teacher(kEvents);
    for( int e = 0; e < kEvents; e++ )
      teacher[e] = e % kTeachers;
    std::vector<mip::Var> x;
    x.reserve(static_cast<size_t>(kEvents) * kTimes * kRooms);
    for( int e = 0; e < kEvents; e++ )
      for( int t = 0; t < kTimes; t++ )
      {
        // The time part, 0 to 99, is drawn once per event and time and shared by its five rooms;
        // each room adds 0 to 9, so a cost lies in 0 to 108.
        int timeCost = static_cast<int>(rng() % 100);
        for( int r = 0; r < kRooms; r++ )
          x.push_back(model.addVar(0, 1,
            timeCost + static_cast<int>(rng() % 10), mip::BINARY,
            "x(E" + std::to_string(e) + "|1|1,T" + std::to_string(t) +
              ",Room|,R" + std::to_string(r) + ")"));
      }
    auto X = [&](int e, int t, int r) {
      // Index follows the push order e, t, r: X(1, 2, 3) = (1 × 50 + 2) × 5 + 3 = 263.
      return x[static_cast<size_t>((e * kTimes + t) * kRooms + r)];
    };
    // s(k,d): teacher k's lessons beyond the daily limit on day d.
    std::vector<mip::Var> s;
    for( int k = 0; k < kTeachers; k++ )
      for( int d = 0; d < kDays; d++ )
        s.push_back(model.addVar(0, mip::INFINITY_BOUND, 20, mip::INTEGER,
          "s(T" + std::to_string(k) + ",D" + std::to_string(d) + ")"));
    // Updating here puts the variables in place before any row refers to them.
    model.update();

    // Each event takes exactly one time and room.
    for( int e = 0; e < kEvents; e++ )
    {
      mip::LinExpr sum;
      for( int t = 0; t < kTimes; t++ )
        for( int r = 0; r < kRooms; r++ )
          sum += X(e, t, r);
      model.addConstr(sum == 1, "once(E" + std::to_string(e) + ")");
    }
    // Each room holds at most one event per time.
    for( int t = 0; t < kTimes; t++ )
      for( int r = 0; r < kRooms; r++ )
      {
        mip::LinExpr sum;
        for( int e = 0; e < kEvents; e++ )
          sum += X(e, t, r);
        model.addConstr(sum <= 1,
          "room(R" + std::to_string(r) + ",T" + std::to_string(t) + ")");
      }
    for( int k = 0; k < kTeachers; k++ )
    {
      for( int t = 0; t < kTimes; t++ )
      {
        mip::LinExpr sum;
        // Teacher k's events are k, k + 20, ..., k + 180, ten in all, matching teacher[e] = e %
        // kTeachers.
        for( int e = k; e < kEvents; e += kTeachers )
          for( int r = 0; r < kRooms; r++ )
            sum += X(e, t, r);
        model.addConstr(sum <= 1,
          "clash(T" + std::to_string(k) + ",T" + std::to_string(t) + ")");
      }
      for( int d = 0; d < kDays; d++ )
      {
        mip::LinExpr sum;
        for( int e = k; e < kEvents; e += kTeachers )
          for( int t = d * kPerDay; t < (d + 1) * kPerDay; t++ )
            for( int r = 0; r < kRooms; r++ )
              sum += X(e, t, r);
        // s absorbs lessons over the limit: four lessons on one day force s ≥ 2, costing 40 in the
        // objective.
        model.addConstr(sum - s[static_cast<size_t>(k * kDays + d)] <=
            kDailyLimit,
          "daily(T" + std::to_string(k) + ",D" + std::to_string(d) + ")");
      }
    }
    // Course c is events 5c to 5c + 4, 40 courses; with each event placed once and at most one per
    // day, a course has exactly one event on each of the 5 days.
    for( int c = 0; c * kCourseSize < kEvents; c++ )
      for( int d = 0; d < kDays; d++ )
      {
        mip::LinExpr sum;
        for( int e = c * kCourseSize; e < (c + 1) * kCourseSize && e < kEvents;
             e++ )
          for( int t = d * kPerDay; t < (d + 1) * kPerDay; t++ )
            for( int r = 0; r < kRooms; r++ )
              sum += X(e, t, r);
        model.addConstr(sum <= 1,
          "spread(C" + std::to_string(c) + ",D" + std::to_string(d) + ")");
      }
    for( int g = 0; g < kClasses; g++ )
      for( int t = 0; t < kTimes; t++ )
      {
        mip::LinExpr sum;
        // Class g is events g, g + 25, ..., g + 175, eight events that never share a time.
        for( int e = g; e < kEvents; e += kClasses )
          for( int r = 0; r < kRooms; r++ )
            sum += X(e, t, r);
        model.addConstr(sum <= 1,
          "class(G" + std::to_string(g) + ",T" + std::to_string(t) + ")");
      }
    model.update();
    // Build time covers the variables, the rows and both updates.
    double build = Since(t0);

    model.getEnv().set(mip::DoubleParam::TimeLimit, limit);
    auto t1 = std::chrono::steady_clock::now();
    model.optimize();
    double solve = Since(t1);
    int status = model.get(mip::IntAttr::Status);
    printf("variables %d, rows %d\n", model.get(mip::IntAttr::NumVars),
      model.get(mip::IntAttr::NumConstrs));
    printf("build %.2f s\n", build);
    // The overrun is 0 when the solve finished within the limit.
    printf("solve %.2f s (limit %.2f s, past the limit by %.2f s)\n", solve,
      limit, solve > limit ? solve - limit : 0.0);
    printf("status %d\n", status);
    // Under a time limit the solver may have no solution, so reading the objective can throw and
    // is caught here.
    if( status == mip::STATUS_OPTIMAL || status == mip::STATUS_TIME_LIMIT )
    {
      try
      {
        printf("objective %.6g\n", model.get(mip::DoubleAttr::ObjVal));
      }
      catch( const mip::SolverError & )
      {
        printf("objective none (no solution found)\n");
      }
    }
  }
  catch( const mip::SolverError &e )
  {
    // A solver error from building or solving ends the run with status 1.
    fprintf(stderr, "solver error %d: %s\n", e.getErrorCode(),
      e.getMessage().c_str());
    return 1;
  }
  return 0;
}
