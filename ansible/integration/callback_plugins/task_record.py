# Writes every task's result per host, one entry per task run (so one per serial batch), to
# the JSON file TASK_RECORD names, for the rollout tests to read.

from __future__ import absolute_import, division, print_function

__metaclass__ = type

import json
import os

from ansible.plugins.callback import CallbackBase

DOCUMENTATION = '''
name: task_record
type: aggregate
short_description: Record task results as JSON for the rollout tests
description: Writes each task run's results by host to the file named by TASK_RECORD.
'''


class CallbackModule(CallbackBase):
    CALLBACK_VERSION = 2.0
    CALLBACK_TYPE = 'aggregate'
    CALLBACK_NAME = 'task_record'
    CALLBACK_NEEDS_ENABLED = True

    def __init__(self):
        super(CallbackModule, self).__init__()
        self.tasks = []

    def v2_playbook_on_task_start(self, task, is_conditional):
        self.tasks.append(dict(task=task.get_name(), hosts={}))

    def _record(self, result, **status):
        outcome = dict(result._result)
        outcome.update(status)
        self.tasks[-1]['hosts'][result._host.get_name()] = outcome

    def v2_runner_on_ok(self, result):
        self._record(result)

    def v2_runner_on_failed(self, result, ignore_errors=False):
        self._record(result, failed=True)

    def v2_runner_on_skipped(self, result):
        self._record(result, skipped=True)

    def v2_runner_on_unreachable(self, result):
        self._record(result, unreachable=True)

    def v2_playbook_on_stats(self, stats):
        with open(os.environ['TASK_RECORD'], 'w') as record:
            json.dump(dict(tasks=self.tasks), record, default=str)
