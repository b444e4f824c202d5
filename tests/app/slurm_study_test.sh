#!/usr/bin/env bash
# Starts a single-node Slurm cluster in a scratch folder (munged, slurmctld and slurmd of this machine),
# runs a small study through scripts/sim-slurm.sh and checks that the merged results equal one local
# run with the same seed. Stops its own daemons on the way out.
# Usage: slurm_study_test.sh path/to/lexirun
# Skips (exit 77) without root or without the packages, unless LEXIRUN_REQUIRE_SLURM=1 (CI).
set -euo pipefail
lx="$(realpath "${1:?path to lexirun}")"
repo="$(cd "$(dirname "$0")/../.." && pwd)"

skip() {
  if [ "${LEXIRUN_REQUIRE_SLURM:-0}" = 1 ]; then echo "FAIL: $*" >&2; exit 1; fi
  echo "SKIP: $*"; exit 77
}
[ "$(id -u)" -eq 0 ] || skip "a private Slurm cluster needs root"
for t in munged mungekey slurmctld slurmd sbatch squeue python3; do
  command -v "$t" >/dev/null || [ -x "/usr/sbin/$t" ] || skip "$t not installed (packages slurm-wlm and munge)"
done
export PATH="$PATH:/usr/sbin"

scratch="$(mktemp -d /tmp/lexirun-slurm-XXXXXX)"
chmod 700 "$scratch"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do
    for _ in $(seq 50); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$p" 2>/dev/null || true
  done
  if [ "${KEEP_SCRATCH:-0}" = 1 ]; then echo "scratch kept in $scratch"; else rm -rf "$scratch"; fi
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  for f in "$scratch"/*.log "$scratch"/study/*.log; do [ -f "$f" ] && { echo "--- $f"; tail -n 30 "$f"; }; done >&2
  exit 1
}

# munge with its own key, socket and pid file.
mkdir -p "$scratch/munge"
chmod 700 "$scratch/munge"
mungekey --create --keyfile="$scratch/munge/munge.key" >/dev/null 2>&1 ||
  dd if=/dev/urandom of="$scratch/munge/munge.key" bs=1024 count=1 status=none
chmod 400 "$scratch/munge/munge.key"
munged --foreground --force --socket="$scratch/munge/munge.socket" --key-file="$scratch/munge/munge.key" \
  --pid-file="$scratch/munge/munged.pid" --log-file="$scratch/munged.log" \
  --seed-file="$scratch/munge/munged.seed" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -S "$scratch/munge/munge.socket" ] && break; sleep 0.1; done
[ -S "$scratch/munge/munge.socket" ] || fail "munged did not start"

read -r ctlport dport < <(python3 -c '
import socket
ss = [socket.socket() for _ in range(2)]
for s in ss: s.bind(("127.0.0.1", 0))
print(*[s.getsockname()[1] for s in ss])')
host="$(hostname -s)"
cpus="$(nproc)"
mkdir -p "$scratch/state" "$scratch/spool"
cat >"$scratch/slurm.conf" <<CONF
ClusterName=lexirun-test
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$ctlport
SlurmdPort=$dport
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$scratch/munge/munge.socket
StateSaveLocation=$scratch/state
SlurmdSpoolDir=$scratch/spool
SlurmctldPidFile=$scratch/slurmctld.pid
SlurmdPidFile=$scratch/slurmd.pid
SlurmctldLogFile=$scratch/slurmctld.log
SlurmdLogFile=$scratch/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerType=sched/builtin
MpiDefault=none
ReturnToService=2
SlurmctldTimeout=30
SlurmdTimeout=30
NodeName=$host NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=lexirun Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF="$scratch/slurm.conf"

slurmctld -D -i -f "$SLURM_CONF" >"$scratch/slurmctld.out" 2>&1 &
pids+=($!)
slurmd -D -f "$SLURM_CONF" -N "$host" >"$scratch/slurmd.out" 2>&1 &
pids+=($!)
up=0
for _ in $(seq 100); do
  if sinfo -h -o '%t' 2>/dev/null | grep -qE '^(idle|mix|alloc)'; then up=1; break; fi
  sleep 0.2
done
[ "$up" = 1 ] || fail "the cluster did not come up: $(sinfo 2>&1 | tail -n 2)"

# A small study: two levels, two skills, a few rounds; four shards and one merge.
study=(--levels 0,1 --skill casual,expert --rounds 3 --seed 5)
"$repo/scripts/sim-slurm.sh" --shards 4 --out "$scratch/study" --lexirun "$lx" -- "${study[@]}" \
  >"$scratch/submit.out" || fail "submission failed: $(cat "$scratch/submit.out")"
cat "$scratch/submit.out"
merge=$(sed -n 's/^merge job: \([0-9]*\).*/\1/p' "$scratch/submit.out")
[ -n "$merge" ] || fail "no merge job id printed"
for _ in $(seq 600); do
  [ -z "$(squeue -h -o %i 2>/dev/null)" ] && break
  sleep 0.2
done
[ -z "$(squeue -h -o %i)" ] || fail "jobs still queued: $(squeue)"
[ -f "$scratch/study/study.json" ] || fail "the merge job wrote no study.json"
[ -s "$scratch/study/study.html" ] || fail "the merge job wrote no study.html"

"$lx" sim "${study[@]}" --jobs 2 --json "$scratch/local.json" >/dev/null 2>&1 || fail "local run failed"
python3 - "$scratch/study/study.json" "$scratch/local.json" <<'PY' || fail "merged figures differ from the local run"
import json, sys
cluster, local = (json.load(open(p)) for p in sys.argv[1:3])
assert cluster["shard"] == "merged", cluster["shard"]
for doc in (cluster, local):
    del doc["shard"]
assert len(local["rounds"]) == 12, len(local["rounds"])
if cluster != local:
    for k in local:
        if cluster.get(k) != local[k]:
            print("differs:", k, file=sys.stderr)
    sys.exit(1)
PY
echo "PASS: the cluster's merged study equals the local run"
