/* bench/core_latency: the round trip of one cache line between the first two
 * CPUs this process may run on, in nanoseconds (median of 15 rounds of 20000
 * round trips).  On a virtual machine the host may place the two virtual CPUs
 * on cores near each other or far apart, and a computation whose threads hand
 * data to each other runs slower in the second case; bench/scaling prints this
 * beside each run that uses both cores. */
#define _GNU_SOURCE
#include <pthread.h>
#include <sched.h>
#include <stdatomic.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

enum { kTrips = 20000, kRounds = 15 };

static _Atomic int flag;
static int cpus[2];

static void pin(int cpu) {
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  if (pthread_setaffinity_np(pthread_self(), sizeof set, &set) != 0) {
    fprintf(stderr, "core_latency: cannot run on CPU %d\n", cpu);
    exit(1);
  }
}

static void* answer(void* unused) {
  (void)unused;
  pin(cpus[1]);
  for (int i = 0; i < kRounds * kTrips; ++i) {
    while (atomic_load_explicit(&flag, memory_order_acquire) != 2 * i + 1) {
    }
    atomic_store_explicit(&flag, 2 * i + 2, memory_order_release);
  }
  return NULL;
}

static double now(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e9 + t.tv_nsec;
}

static int by_value(const void* a, const void* b) {
  const double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

int main(void) {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  int found = 0;
  for (int c = 0; c < CPU_SETSIZE && found < 2; ++c) {
    if (CPU_ISSET(c, &set)) cpus[found++] = c;
  }
  if (found < 2) {
    fprintf(stderr, "core_latency: fewer than two CPUs\n");
    return 1;
  }
  pthread_t other;
  if (pthread_create(&other, NULL, answer, NULL) != 0) return 1;
  pin(cpus[0]);
  double rounds[kRounds];
  int i = 0;
  for (int r = 0; r < kRounds; ++r) {
    const double start = now();
    for (int k = 0; k < kTrips; ++k, ++i) {
      atomic_store_explicit(&flag, 2 * i + 1, memory_order_release);
      while (atomic_load_explicit(&flag, memory_order_acquire) != 2 * i + 2) {
      }
    }
    rounds[r] = (now() - start) / kTrips;
  }
  pthread_join(other, NULL);
  qsort(rounds, kRounds, sizeof rounds[0], by_value);
  printf("%.0f\n", rounds[kRounds / 2]);
  return 0;
}
