# docs/ansible.md shows the example files as they are tested, not copies that drift.

import os

import pytest

from conftest import ANSIBLE_DIR, EXAMPLES

DOC = os.path.join(os.path.dirname(ANSIBLE_DIR), 'docs', 'ansible.md')


@pytest.mark.parametrize('name', sorted(os.listdir(EXAMPLES)))
def test_docs_show_the_example_file_whole(name):
    with open(os.path.join(EXAMPLES, name)) as example, open(DOC) as doc:
        text = doc.read()
        assert '`%s`:\n\n```yaml\n%s```' % (name, example.read()) in text
