# shellcheck shell=bash
# Which slice of the test list this run takes: I of N, 1 <= I <= N.
# vel_parse_shard "I/N" sets VEL_SHARD_INDEX and VEL_SHARD_COUNT (returns 1 on a bad value);
# vel_shard_from_environment prints I/N from VEL_SHARD, or from a Kubernetes Indexed Job's
# JOB_COMPLETION_INDEX (counted from 0) with VEL_SHARDS, or nothing.

vel_parse_shard() {
  if [[ ! "$1" =~ ^([1-9][0-9]*)/([1-9][0-9]*)$ ]] ||
    [ "${BASH_REMATCH[1]}" -gt "${BASH_REMATCH[2]}" ]; then
    echo "shard: '$1' is not I/N with 1 <= I <= N" >&2
    return 1
  fi
  # shellcheck disable=SC2034 # read by the script that sources this file
  VEL_SHARD_INDEX=${BASH_REMATCH[1]}
  # shellcheck disable=SC2034
  VEL_SHARD_COUNT=${BASH_REMATCH[2]}
}

vel_shard_from_environment() {
  if [ -n "${VEL_SHARD:-}" ]; then
    echo "$VEL_SHARD"
  elif [ -n "${JOB_COMPLETION_INDEX:-}" ]; then
    if [[ ! "$JOB_COMPLETION_INDEX" =~ ^[0-9]+$ ]] || [[ ! "${VEL_SHARDS:-}" =~ ^[1-9][0-9]*$ ]]; then
      echo "shard: JOB_COMPLETION_INDEX needs VEL_SHARDS=N (got index '$JOB_COMPLETION_INDEX'," \
        "VEL_SHARDS '${VEL_SHARDS:-}')" >&2
      return 1
    fi
    echo "$((JOB_COMPLETION_INDEX + 1))/$VEL_SHARDS"
  fi
}
