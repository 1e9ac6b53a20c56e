# SPDX-License-Identifier: GPL-3.0-or-later
# fish completion for dialgleaner-cli

complete -c dialgleaner-cli -s l -l lengths -x -d 'Digit counts a number may have, comma-separated'
complete -c dialgleaner-cli -s u -l unique -d 'Keep only the first of each repeated number'
complete -c dialgleaner-cli -l format -x -a 'lines csv text jsonl tsv counts' -d 'Form of the output'
complete -c dialgleaner-cli -s o -l output -r -F -d 'Write to this file instead of standard output'
complete -c dialgleaner-cli -l password-file -r -F -d 'File whose first line is the password'
complete -c dialgleaner-cli -s j -l jobs -x -d 'Documents read at once'
complete -c dialgleaner-cli -l converter -x -a 'reader pdftotext' -d 'What reads the documents'
complete -c dialgleaner-cli -l page-timeout -x -d 'Seconds to wait for a page'
complete -c dialgleaner-cli -l no-ocr -d 'Do not read scanned pages with text recognition'
complete -c dialgleaner-cli -s h -l help -d 'Show the help'
complete -c dialgleaner-cli -l version -d 'Show the version'
